#include "field/csv_rows.hpp"

#include <csv.h>

#include <algorithm>
#include <exception>
#include <iterator>

#include "field/record.hpp"

namespace {

// What libcsv's callbacks fill: the row being read and where it started.
struct RowBuilder {
  const std::function<bool(const CsvRow&)>* on_row = nullptr;
  CsvRow row;
  std::size_t line = 1;  // the physical line being fed
  bool in_row = false;
  bool stopped = false;
  // What a row's handler threw: kept here and thrown again once libcsv has
  // returned, so that no exception has to unwind through its C frames.
  std::exception_ptr error;
};

// The parser's memory freed however reading ends.
struct ParserGuard {
  csv_parser parser{};
  ParserGuard() { csv_init(&parser, CSV_APPEND_NULL); }
  ~ParserGuard() { csv_free(&parser); }
  ParserGuard(const ParserGuard&) = delete;
  ParserGuard& operator=(const ParserGuard&) = delete;
};

// Spaces around cells are trimmed; a tab only where it does not separate.
int is_space(unsigned char c) {
  return c == CSV_SPACE || c == CSV_TAB;
}
int is_blank(unsigned char c) {
  return c == CSV_SPACE;
}

void on_field(void* data, std::size_t size, void* context) {
  auto* builder = static_cast<RowBuilder*>(context);
  if (!builder->in_row) {
    builder->row.line = builder->line;
    builder->row.fields.clear();
    builder->in_row = true;
  }
  builder->row.fields.emplace_back(static_cast<const char*>(data), size);
}

void on_row_end(int, void* context) {
  auto* builder = static_cast<RowBuilder*>(context);
  if (!builder->in_row || builder->stopped) {
    builder->in_row = false;
    return;
  }
  builder->in_row = false;
  try {
    builder->stopped = !(*builder->on_row)(builder->row);
  } catch (...) {
    builder->error = std::current_exception();
    builder->stopped = true;
  }
}

}  // namespace

void for_each_csv_row(const std::string& file, const std::string& text,
                      const std::function<bool(const CsvRow&)>& on_row, char delimiter) {
  ParserGuard guard;
  csv_set_delim(&guard.parser, static_cast<unsigned char>(delimiter));
  csv_set_space_func(&guard.parser, delimiter == '\t' ? is_blank : is_space);
  RowBuilder builder;
  builder.on_row = &on_row;
  // Fed a line at a time, so that a row knows the line it starts on.
  std::size_t start = 0;
  while (start < text.size() && !builder.stopped) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::size_t read =
        csv_parse(&guard.parser, text.data() + start, end - start, on_field, on_row_end, &builder);
    if (builder.error) {
      std::rethrow_exception(builder.error);
    }
    if (read != end - start) {
      throw InputError(place_message(file, builder.line, 0, "cannot be read as CSV"));
    }
    ++builder.line;
    start = end;
  }
  if (!builder.stopped) {
    csv_fini(&guard.parser, on_field, on_row_end, &builder);
    if (builder.error) {
      std::rethrow_exception(builder.error);
    }
  }
}

char tell_delimiter(const std::string& text) {
  constexpr char candidates[] = {'\t', ';', ','};
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end;
    std::size_t counts[3] = {0, 0, 0};
    bool quoted = false;
    for (std::size_t at = start; at < end; ++at) {
      quoted = text[at] == '"' ? !quoted : quoted;
      for (std::size_t k = 0; k < 3; ++k) counts[k] += !quoted && text[at] == candidates[k];
    }
    const auto most = std::max_element(std::begin(counts), std::end(counts));
    if (*most > 0) return candidates[most - std::begin(counts)];
    start = end + 1;
  }
  return ',';
}

std::string delimiter_name(char delimiter) {
  return delimiter == '\t' ? std::string("tab") : std::string("'") + delimiter + "'";
}
