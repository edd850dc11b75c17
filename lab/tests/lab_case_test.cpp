#include "lab_case.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The default case is soiltemp's run: 128 steps, and the largest difference
// 0.446 °C at 1 cm, t = 11.9 h.
TEST(RunCase, DefaultCaseIsTheProgramsRun) {
  const LabCase standard;
  EXPECT_EQ(check_case(standard), "");
  EXPECT_EQ(case_setup(standard).steps, full_run_steps());
  const RunDifference diff = run_case(standard);
  EXPECT_EQ(diff.steps, full_run_steps());
  EXPECT_NEAR(diff.max_abs_C, 0.446, 0.001);
  EXPECT_EQ(diff.depth_cm, 1.0);
  EXPECT_NEAR(diff.time_h, 11.9, 0.05);
  dz = standard_dz;
}

}  // namespace
