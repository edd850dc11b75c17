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
#include "model/soil_model.hpp"
#include "support/golden_file.hpp"

namespace {

std::string hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

std::vector<std::string> hex_profile(const std::vector<double>& values) {
  std::vector<std::string> lines;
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

// The run as soiltemp makes it, without the files.
TEST(PinnedNumbers, DefaultRunMatchesTheGoldenFileBitForBit) {
  const GoldenSections golden = read_golden_file(SOILTEMP_GOLDEN_FILE);
  ASSERT_EQ(golden.size(), 10u) << SOILTEMP_GOLDEN_FILE;

  using namespace run_constants;
  const double kappa = thermal_diffusivity(lambda, Cv);
  const int N = node_count(Zmax, dz);
  const double dt = time_step(dz, dtFactor, kappa);
  zd = damping_depth(kappa, omega);
  t = 0.0;
  std::vector<double> T(N + 2), Ta(N + 2);
  get_analytical_solution(T.data(), N + 1);
  int step = 0;
  do {
    t = t + dt;
    ++step;
    get_analytical_solution(Ta.data(), N + 1);
    advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);
    if (step == 1 || step == 2 || step == 128) check_step(golden, step, T, Ta, N);
  } while (t < tend);
  EXPECT_EQ(step, 128);
}

}  // namespace
