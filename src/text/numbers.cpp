#include "text/numbers.hpp"

#include <fmt/format.h>

#include <charconv>

std::string exact_number(double value) {
  // {fmt}'s shortest form switches to an exponent later than to_chars does
  // (1e+15 against 1000000000000000); the data files keep to_chars's.
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string short_number(double value, int digits) {
  return fmt::format("{:.{}g}", value, digits);
}

std::string fixed_number(double value, int decimals) {
  return fmt::format("{:.{}f}", value, decimals);
}

std::string scientific_number(double value, int decimals) {
  return fmt::format("{:.{}e}", value, decimals);
}
