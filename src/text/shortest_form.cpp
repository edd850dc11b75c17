#include "text/shortest_form.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// A finite, non-zero magnitude's shortest digits d₁d₂…dₙ (no leading or
// trailing zeros) and the power of ten of d₁, read from {fmt}'s shortest text
// in whichever notation it chose. Works in fixed buffers: a data file holds
// hundreds of thousands of numbers.
struct Digits {
  char d[32];
  int count = 0;
  int exponent = 0;
};

Digits digits_of(double magnitude) {
  char text[48];
  char* end = fmt::format_to_n(text, sizeof text - 1, "{}", magnitude).out;
  *end = '\0';  // strtol reads the exponent up to here
  Digits out;
  int before_point = 0;  // digits before the point, leading zeros included
  bool point = false;
  const char* at = text;
  int leading = 0;  // zeros before the first non-zero digit
  for (; at != end && *at != 'e'; ++at) {
    if (*at == '.') {
      point = true;
      continue;
    }
    if (!point) ++before_point;
    if (out.count == 0 && *at == '0') {
      ++leading;
      continue;
    }
    out.d[out.count++] = *at;
  }
  while (out.count > 0 && out.d[out.count - 1] == '0') --out.count;
  int power = 0;
  if (at != end) {
    power = static_cast<int>(std::strtol(at + 1, nullptr, 10));
  }
  out.exponent = power + before_point - 1 - leading;
  return out;
}

// d₁.d₂…dₙe±XX, as to_chars writes it.
std::string scientific(const Digits& g) {
  std::string text(1, g.d[0]);
  if (g.count > 1) {
    text += '.';
    text.append(g.d + 1, static_cast<std::size_t>(g.count - 1));
  }
  const int magnitude = std::abs(g.exponent);
  text += g.exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) text += '0';
  return text + std::to_string(magnitude);
}

std::string fixed(double magnitude, const Digits& g) {
  if (g.exponent < 0) {
    std::string text = "0.";
    text.append(static_cast<std::size_t>(-g.exponent - 1), '0');
    return text.append(g.d, static_cast<std::size_t>(g.count));
  }
  if (g.count <= g.exponent + 1) {
    // A whole number: to_chars writes its every digit, not the shortest
    // digits padded with zeros (123456789012345683968, not …680000).
    return fmt::format("{:.0f}", magnitude);
  }
  std::string text(g.d, static_cast<std::size_t>(g.exponent) + 1);
  text += '.';
  return text.append(g.d + g.exponent + 1, static_cast<std::size_t>(g.count - g.exponent - 1));
}

// The lengths of both notations, without writing them.
int fixed_length(const Digits& g) {
  if (g.exponent < 0) return 1 - g.exponent + g.count;  // "0." + zeros + digits
  return g.count <= g.exponent + 1 ? g.exponent + 1 : g.count + 1;
}

int scientific_length(const Digits& g) {
  const int magnitude = std::abs(g.exponent);
  return g.count + (g.count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
}

}  // namespace

std::string shortest_form(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  const double magnitude = std::fabs(value);
  const Digits g = digits_of(magnitude);
  // Fixed on a tie, as to_chars.
  std::string text = fixed_length(g) <= scientific_length(g) ? fixed(magnitude, g) : scientific(g);
  return value < 0 ? "-" + text : text;
}
