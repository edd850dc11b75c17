// Numbers in table columns: fixed decimals as printf's %.*f, but a value
// that rounds to zero never shows a sign.
#include "text/numbers.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

struct FixedCase {
  double value;
  int decimals;
  const char* text;
};

TEST(FixedNumber, ZeroIsUnsignedAndEverythingElseAsPrintf) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const FixedCase cases[] = {
      // Rounds to zero from below, or is -0: no sign.
      {-0.0, 4, "0.0000"},
      {-0.00004, 4, "0.0000"},
      {-0.4, 0, "0"},
      {-0.5, 0, "0"},  // half to even: printf's "-0"
      {-1e-300, 2, "0.00"},
      // A digit that is not zero keeps the sign, wherever it is.
      {-0.00006, 4, "-0.0001"},
      {-10.0, 1, "-10.0"},
      {-100.0, 0, "-100"},
      {-1.5, 0, "-2"},
      // Positive values and zero as they were.
      {0.0, 4, "0.0000"},
      {0.00004, 4, "0.0000"},
      {7.0595, 2, "7.06"},
      {1324.4, 0, "1324"},
      // Not numbers keep their sign.
      {-inf, 2, "-inf"},
      {inf, 2, "inf"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " with " << c.decimals << " decimals");
    EXPECT_EQ(fixed_number(c.value, c.decimals), std::string(c.text));
  }
}

}  // namespace
