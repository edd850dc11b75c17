#include "field/cells.hpp"

#include <charconv>
#include <cmath>
#include <limits>

CellReader::CellReader(std::vector<std::string> extra) : extra_(std::move(extra)) {}

std::optional<double> read_decimal(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') {
    ++first;
  }
  double value = 0;
  const auto result = std::from_chars(first, last, value);
  if (first == last || result.ec != std::errc{} || result.ptr != last || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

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
  const auto value = read_decimal(cell);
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
