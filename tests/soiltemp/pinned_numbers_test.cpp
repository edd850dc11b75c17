// The default run pinned to the bit: every value of both profiles after
// steps 1, 2 and 128, and the exact text handed over after steps 1 and 128,
// against a file made once from the program. The model's tolerance-based
// tests cannot see a change that is equal in algebra but not in rounding;
// this one does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "soiltemp/globals.hpp"
#include "support/default_run.hpp"
#include "support/golden_file.hpp"
#include "support/model_state.hpp"

namespace {

std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

std::vector<std::string> hex_profile(const std::vector<double>& values) {
  std::vector<std::string> lines;
  lines.reserve(values.size());
  for (const double value : values) lines.push_back(hex(value));
  return lines;
}

// Checks the profiles (and, where pinned, the files) of one step.
void check_step(const GoldenSections& golden, int step, const std::vector<double>& T,
                const std::vector<double>& Ta, int N) {
  const std::string name = "step " + std::to_string(step);
  ASSERT_TRUE(golden.contains(name + " T")) << name;
  EXPECT_EQ(hex_profile(T), golden.at(name + " T")) << name << ": T";
  EXPECT_EQ(hex_profile(Ta), golden.at(name + " Ta")) << name << ": Ta";
  if (golden.contains(name + " Soil Temperature.csv")) {
    EXPECT_EQ(format_temperature_csv(T.data(), Ta.data(), N),
              golden_text(golden.at(name + " Soil Temperature.csv")));
    EXPECT_EQ(format_model_time(t), golden.at(name + " Plotwatch.msg").at(0));
  }
}

using PinnedNumbers = ModelTest;

// The run as soiltemp makes it, without the files.
TEST_F(PinnedNumbers, DefaultRunMatchesTheGoldenFileBitForBit) {
  const GoldenSections golden = read_golden_file(SOILTEMP_GOLDEN_FILE);
  ASSERT_EQ(golden.size(), 10u) << SOILTEMP_GOLDEN_FILE;

  const int steps = run_default_case([&](const DefaultStep& s) {
    if (s.step == 1 || s.step == 2 || s.step == 128) check_step(golden, s.step, s.T, s.Ta, s.N);
  });
  EXPECT_EQ(steps, 128);
}

}  // namespace
