#include "text/shortest_form.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

using ShortestForm = ::testing::Test;

std::string to_chars_text(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

// The page's numbers are the native build's: the same text as to_chars for
// the notation's turning points, whole numbers past 2^53 (every digit, not
// zeros), the extremes and the non-numbers, and for a million doubles of
// every magnitude drawn at random.
TEST_F(ShortestForm, SameTextAsToChars) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const double table[] = {0.1,
                          0.30000000000000004,
                          1e15,
                          1e16,
                          123456.0,
                          100.0,
                          1e-5,
                          1e-4,
                          1e21,
                          1e22,
                          1e23,
                          123456789012345680000.0,
                          44537367750508544.0,
                          5e-324,
                          1.7976931348623157e308,
                          -2.5e-5,
                          0.0,
                          -0.0,
                          inf,
                          -inf,
                          nan};
  for (const double value : table) {
    EXPECT_EQ(shortest_form(value), to_chars_text(value)) << to_chars_text(value);
  }
  std::mt19937_64 random(20);
  for (int k = 0; k < 1'000'000; ++k) {
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (k % 2 == 1) {  // numbers a run writes: moderate, often few digits
      value = std::ldexp(static_cast<double>(bits % 100000), static_cast<int>(bits >> 58) - 40);
    }
    ASSERT_EQ(shortest_form(value), to_chars_text(value)) << to_chars_text(value);
  }
}

}  // namespace
