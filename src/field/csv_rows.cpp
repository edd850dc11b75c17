#include "field/csv_rows.hpp"

#include <csv.h>

#include "field/record.hpp"

namespace {

// What libcsv's callbacks fill: the row being read and where it started.
struct RowBuilder {
  const std::function<bool(const CsvRow&)>* on_row = nullptr;
  CsvRow row;
  std::size_t line = 1;  // the physical line being fed
  bool in_row = false;
  bool stopped = false;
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
  builder->stopped = !(*builder->on_row)(builder->row);
}

}  // namespace

void for_each_csv_row(const std::string& file, const std::string& text,
                      const std::function<bool(const CsvRow&)>& on_row) {
  csv_parser parser{};
  csv_init(&parser, CSV_APPEND_NULL);
  RowBuilder builder;
  builder.on_row = &on_row;
  // Fed a line at a time, so that a row knows the line it starts on.
  std::size_t start = 0;
  while (start < text.size() && !builder.stopped) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (csv_parse(&parser, text.data() + start, end - start, on_field, on_row_end, &builder) !=
        end - start) {
      csv_free(&parser);
      throw InputError(place_message(file, builder.line, 0, "cannot be read as CSV"));
    }
    ++builder.line;
    start = end;
  }
  if (!builder.stopped) {
    csv_fini(&parser, on_field, on_row_end, &builder);
  }
  csv_free(&parser);
}
