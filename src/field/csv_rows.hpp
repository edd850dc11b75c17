// CSV text row by row, quoting as spreadsheets write it ("a, b", "say ""x""",
// a line break inside quotes), through libcsv.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One row: its fields, unquoted and trimmed of spaces, and the line where it
// starts (1 for the first).
struct CsvRow {
  std::size_t line = 0;
  std::vector<std::string> fields;
};

// Calls on_row for every row of text in order; empty lines make no row.
// on_row returns false to stop early. Throws InputError naming file for
// text libcsv cannot take (a quote left open at the end).
void for_each_csv_row(const std::string& file, const std::string& text,
                      const std::function<bool(const CsvRow&)>& on_row);
