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
// on_row returns false to stop early. Cells are separated by delimiter
// (',', ';' or '\t'). Throws InputError naming file for text libcsv cannot
// take (a quote left open at the end).
void for_each_csv_row(const std::string& file, const std::string& text,
                      const std::function<bool(const CsvRow&)>& on_row, char delimiter = ',');

// The separator a file's cells use, told from its header: of tab, ';' and
// ',', the one found most often outside quotes on the first line that holds
// any (a title line of one cell comes before the header in some exports);
// ',' when no line holds one.
char tell_delimiter(const std::string& text);

// "','", "';'" or "tab": a separator as messages name it.
std::string delimiter_name(char delimiter);
