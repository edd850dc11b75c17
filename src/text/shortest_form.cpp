#include "text/shortest_form.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace {

// A finite non-zero magnitude as its shortest digits d₁d₂… and the power of
// ten of d₁, read from {fmt}'s shortest text in whichever notation it chose.
void digits_and_exponent(const std::string& text, std::string& digits, int& exponent) {
  const std::size_t e = text.find('e');
  const std::string mantissa = text.substr(0, e);
  const int power = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
  const std::size_t point = mantissa.find('.');
  const int int_digits = static_cast<int>(point == std::string::npos ? mantissa.size() : point);
  std::string all = mantissa;
  if (point != std::string::npos) all.erase(point, 1);
  const std::size_t first = all.find_first_not_of('0');
  const std::size_t last = all.find_last_not_of('0');
  digits = all.substr(first, last - first + 1);
  exponent = power + int_digits - 1 - static_cast<int>(first);
}

std::string scientific(const std::string& digits, int exponent) {
  std::string text = digits.substr(0, 1);
  if (digits.size() > 1) text += "." + digits.substr(1);
  const int magnitude = std::abs(exponent);
  return text + (exponent < 0 ? "e-" : "e+") + (magnitude < 10 ? "0" : "") +
         std::to_string(magnitude);
}

std::string fixed(double magnitude, const std::string& digits, int exponent) {
  const int count = static_cast<int>(digits.size());
  if (exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  if (count <= exponent + 1) {
    // A whole number: to_chars writes its every digit, not the shortest
    // digits padded with zeros (123456789012345683968, not …680000).
    return fmt::format("{:.0f}", magnitude);
  }
  return digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
         digits.substr(static_cast<std::size_t>(exponent) + 1);
}

}  // namespace

std::string shortest_form(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  std::string digits;
  int exponent = 0;
  digits_and_exponent(fmt::format("{}", std::fabs(value)), digits, exponent);
  const std::string f = fixed(std::fabs(value), digits, exponent);
  const std::string e = scientific(digits, exponent);
  return (value < 0 ? "-" : "") + (f.size() <= e.size() ? f : e);
}
