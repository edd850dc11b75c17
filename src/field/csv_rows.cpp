#include "field/csv_rows.hpp"

#include <csv.h>

#include <exception>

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
                      const std::function<bool(const CsvRow&)>& on_row) {
  ParserGuard guard;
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
