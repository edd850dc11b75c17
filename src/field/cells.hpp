// A temperature cell: a number, or one of the ways loggers and spreadsheets
// write a missing value; the decimal mark a point or, in files whose cells
// are not separated by commas, possibly a comma.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a cell holds: a value (NaN for a missing one), or nothing when it is
// neither a number nor a missing marker.
class CellReader {
 public:
  // extra: the texts of --missing, missing too. decimal: '.' or ',', or 0
  // to take the mark of the first number that holds one and hold every
  // later number to it.
  explicit CellReader(std::vector<std::string> extra = {}, char decimal = '.');

  // Empty, NA, NaN, -9999, -9999.0, -99.000 (any spelling of -9999 and -99),
  // an extra marker: NaN. A finite decimal number with the file's decimal
  // mark: itself. line and column: where the cell is, kept when it is the
  // one that told the decimal mark.
  std::optional<double> read(std::string_view cell, std::size_t line = 0, std::size_t column = 0);

  // "empty, NA, NaN, -9999, -99 or 'X'": for messages; with the decimal mark
  // and where it was told when it is a comma or was told from a cell.
  std::string markers() const;

 private:
  std::vector<std::string> extra_;
  char decimal_;
  bool told_ = false;  // the mark was taken from a cell, at told_line_
  std::size_t told_line_ = 0;
  std::size_t told_column_ = 0;
};
