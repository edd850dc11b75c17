/*
 * Formats text and numbers as single CSV cells, quoting text only when a character in it requires
 * that.
 */
#include "text/csv_cell.hpp"

#include <cmath>

#include "text/numbers.hpp"

std::string csv_text(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    return std::string(text);
  }
  std::string quoted = "\"";
  for (const char c : text) {
    // With the doubling, a"b ends as "a""b".
    quoted += c;
    if (c == '"') {
      quoted += '"';
    }
  }
  return quoted + "\"";
}

std::string csv_number(double value) {
  return std::isfinite(value) ? exact_number(value) : std::string();
}
