#include "field/cells.hpp"

#include "text/numbers.hpp"

#include <algorithm>
#include <limits>

CellReader::CellReader(std::vector<std::string> extra, char decimal)
    : extra_(std::move(extra)), decimal_(decimal) {}

std::optional<double> CellReader::read(std::string_view cell, std::size_t line,
                                       std::size_t column) {
  constexpr double missing = std::numeric_limits<double>::quiet_NaN();
  if (cell.empty() || cell == "NA" || cell == "NaN" || cell == "nan" || cell == "NAN") {
    return missing;
  }
  for (const auto& marker : extra_) {
    if (cell == marker) {
      return missing;
    }
  }
  const bool point = cell.find('.') != std::string_view::npos;
  const bool comma = cell.find(',') != std::string_view::npos;
  std::string number(cell);
  std::replace(number.begin(), number.end(), ',', '.');
  const auto value = read_finite_number(number);
  if (decimal_ == 0 && point != comma && value) {
    decimal_ = point ? '.' : ',';
    told_ = true;
    told_line_ = line;
    told_column_ = column;
  }
  // A point in a decimal-comma file (or the reverse) is refused, not read
  // as a thousands separator or as a number of another file.
  if ((decimal_ == ',' && point) || (decimal_ != ',' && comma)) {
    return std::nullopt;
  }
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
  if (told_) {
    text += "; the decimal mark is a " + std::string(decimal_ == ',' ? "comma" : "point") +
            ", as at line " + std::to_string(told_line_) + ", column " +
            std::to_string(told_column_) + " (--decimal says it)";
  } else if (decimal_ == ',') {
    text += "; the decimal mark is a comma";
  }
  return text;
}
