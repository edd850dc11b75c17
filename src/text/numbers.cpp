#include "text/numbers.hpp"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <system_error>

// The page's WebAssembly toolchain has <charconv> without floating point:
// its output is built from {fmt}'s shortest digits and its input read by
// fast_float, whose from_chars keeps the same contract.
#ifdef __EMSCRIPTEN__
#include <fast_float/fast_float.h>

#include "text/shortest_form.hpp"
#endif

std::string exact_number(double value) {
  // {fmt}'s shortest form switches to an exponent later than to_chars does
  // (1e+15 against 1000000000000000); the data files keep to_chars's.
#ifdef __EMSCRIPTEN__
  return shortest_form(value);
#else
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
#endif
}

std::string short_number(double value, int digits) {
  return fmt::format("{:.{}g}", value, digits);
}

std::string fixed_number(double value, int decimals) {
  std::string text = fmt::format("{:.{}f}", value, decimals);
  // A small negative value (or -0) rounds to a signed zero, "-0.0000", which
  // reads as a fault in a table: zero is shown unsigned. "-nan" and "-inf"
  // keep their sign.
  if (text.front() == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
    text.erase(0, 1);
  }
  return text;
}

std::string scientific_number(double value, int decimals) {
  return fmt::format("{:.{}e}", value, decimals);
}

std::optional<double> read_finite_number(std::string_view text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes no plus sign, but people write one (and not "+-1").
  if (first != last && *first == '+' && first + 1 != last && first[1] != '-') {
    ++first;
  }
  double value = 0;
#ifdef __EMSCRIPTEN__
  const auto result = fast_float::from_chars(first, last, value);
#else
  const auto result = std::from_chars(first, last, value);
#endif
  if (first == last || result.ec != std::errc{} || result.ptr != last || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}
