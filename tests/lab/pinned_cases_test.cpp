// Two lab cases and a fit pinned to the bit, against a file made once from
// the programs' code (data/pinned_cases.golden). The tests beside this one
// compare against closed forms within tolerances; only this one sees a
// change that is equal in algebra but not in rounding.
#include <gtest/gtest.h>

#include "support/golden_file.hpp"
#include "support/pinned_cases.hpp"

namespace {

TEST(PinnedCases, LayeredRunsAndAFitMatchTheGoldenFileBitForBit) {
  const GoldenSections golden = read_golden_file(PINNED_CASES_GOLDEN_FILE);
  const GoldenSections now = pinned_case_sections();
  ASSERT_EQ(golden.size(), now.size()) << PINNED_CASES_GOLDEN_FILE;
  for (const auto& [name, lines] : now) {
    ASSERT_TRUE(golden.contains(name)) << name;
    EXPECT_EQ(lines, golden.at(name)) << name;
  }
}

}  // namespace
