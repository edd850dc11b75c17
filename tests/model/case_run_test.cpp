#include "model/case_run.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "exchange/exchange_files.hpp"
#include "model/stability.hpp"

namespace {

using RunCase = ::testing::Test;
using StableInTheory = ::testing::Test;

// The default case is soiltemp's run: 128 steps, and the largest difference
// 0.446 °C at 1 cm, t = 11.9 h.
TEST_F(RunCase, DefaultCaseIsTheProgramsRun) {
  const SoilCase standard;
  EXPECT_TRUE(check_case(standard).empty());
  EXPECT_EQ(case_setup(standard).steps, full_run_steps());
  const RunDifference diff = run_case(standard);
  EXPECT_EQ(diff.steps, full_run_steps());
  EXPECT_NEAR(diff.max_abs_C, 0.446, 0.001);
  EXPECT_EQ(diff.depth_cm, 1.0);
  EXPECT_NEAR(diff.time_h, 11.9, 0.05);
}

// The von Neumann limit of the weighted scheme, on both sides of it: the
// explicit scheme (theta = 0) up to r = 1/2, theta = 1/4 up to r = 1, and
// every r from theta = 1/2 on.
TEST_F(StableInTheory, LimitOfTheWeightedScheme) {
  struct Cell {
    double theta, mesh_ratio;
    bool stable;
  };
  const Cell cells[] = {{0.0, 0.5, true},    {0.0, 0.51, false}, {0.25, 1.0, true},
                        {0.25, 1.01, false}, {0.5, 1e6, true},   {0.7, 10.0, true},
                        {1.0, 1e9, true}};
  for (const Cell& cell : cells) {
    EXPECT_EQ(stable_in_theory(cell.theta, cell.mesh_ratio), cell.stable)
        << "theta " << cell.theta << ", r " << cell.mesh_ratio;
  }
  EXPECT_DOUBLE_EQ(stable_mesh_ratio_limit(0.0), 0.5);
  EXPECT_TRUE(std::isinf(stable_mesh_ratio_limit(0.5)));
}

}  // namespace
