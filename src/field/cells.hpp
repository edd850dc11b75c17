// A temperature cell: a number, or one of the ways loggers and spreadsheets
// write a missing value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a cell holds: a value (NaN for a missing one), or nothing when it is
// neither a number nor a missing marker.
class CellReader {
 public:
  // extra: the texts of --missing, missing too.
  explicit CellReader(std::vector<std::string> extra = {});

  // Empty, NA, NaN, -9999, -9999.0, -99.000 (any spelling of -9999 and -99),
  // an extra marker: NaN. A finite decimal number: itself.
  std::optional<double> read(std::string_view cell) const;

  // "empty, NA, NaN, -9999, -99 or 'X'": for messages.
  std::string markers() const;

 private:
  std::vector<std::string> extra_;
};
