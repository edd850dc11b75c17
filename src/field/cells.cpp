#include "field/cells.hpp"

#include "text/numbers.hpp"

#include <charconv>
#include <cmath>
#include <limits>

CellReader::CellReader(std::vector<std::string> extra) : extra_(std::move(extra)) {}

std::optional<double> CellReader::read(std::string_view cell) const {
  constexpr double missing = std::numeric_limits<double>::quiet_NaN();
  if (cell.empty() || cell == "NA" || cell == "NaN" || cell == "nan" || cell == "NAN") {
    return missing;
  }
  for (const auto& marker : extra_) {
    if (cell == marker) {
      return missing;
    }
  }
  const auto value = read_finite_number(cell);
  // No soil is at -99 °C: loggers write these for "no reading".
  if (value && (*value == -9999.0 || *value == -99.0)) {
    return missing;
  }
  return value;
}

std::string CellReader::markers() const {
  std::string text = "an empty cell, NA, NaN, -9999 or -99";
  for (const auto& marker : extra_) {
    text += ", '" + marker + "'";
  }
  return text;
}
