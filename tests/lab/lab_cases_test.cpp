// The lab's cases beyond soiltemp's own: its default still to the bit, and
// every other case's numerical solution converging to its exact periodic
// state as the grid is refined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/case_run.hpp"
#include "support/default_run.hpp"

namespace {

using LabCases = ::testing::Test;

// The default case, stepped by the lab's column and periodic state, gives
// every value of soiltemp's own run, step for step, to the bit.
TEST_F(LabCases, DefaultCaseIsSoiltempsRunToTheBit) {
  std::vector<std::vector<double>> lab_T, lab_Ta;
  run_case(SoilCase{}, [&](const StepView& v) {
    lab_T.emplace_back(v.T, v.T + v.N + 2);
    lab_Ta.emplace_back(v.Ta, v.Ta + v.N + 2);
  });
  std::size_t k = 0;
  run_default_case([&](const DefaultStep& s) {
    ASSERT_LT(k, lab_T.size());
    EXPECT_EQ(lab_T[k], s.T) << "step " << s.step;
    EXPECT_EQ(lab_Ta[k], s.Ta) << "step " << s.step;
    ++k;
  });
  EXPECT_EQ(k, lab_T.size());
}

// Peat over dry sand with the daily and the yearly wave, for each bottom:
// from the periodic state at t = 0, halving dz (mesh ratio fixed, θ = 1/2,
// the textbook boundary order, a second-order scheme) cuts the largest
// difference by about four, and the finest grid is within a few
// hundredths of a degree.
TEST_F(LabCases, LayersAndBottomsConvergeToTheirPeriodicState) {
  for (const BottomKind bottom : {BottomKind::given, BottomKind::no_flux, BottomKind::fixed}) {
    SCOPED_TRACE(static_cast<int>(bottom));
    SoilCase c;
    c.capacity = 4.02;
    c.conductivity = 18.0;
    c.layers = {{8, 1.28, 10.8, "sand-dry"}};
    c.bottom = bottom;
    c.bottom_C = 14;
    c.mean_C = 12;
    c.swing_C = 8;
    c.annual_swing_C = 10;
    c.theta = 0.5;
    c.boundary = BoundaryTreatment::textbook;
    c.mesh_ratio = 0.5;
    c.days = 2;
    std::vector<double> errors;
    for (const double spacing : {2.0, 1.0, 0.5}) {
      c.dz = spacing;
      ASSERT_TRUE(check_case(c).empty());
      errors.push_back(run_case(c).max_abs_C);
    }
    EXPECT_GT(errors[0] / errors[1], 3.0) << errors[0] << " " << errors[1];
    EXPECT_GT(errors[1] / errors[2], 3.0) << errors[1] << " " << errors[2];
    EXPECT_LT(errors[2], 0.02);
  }
}

// A uniform start dies away: late in the run the column follows its
// periodic state again, early it does not.
TEST_F(LabCases, UniformStartDiesAwayTowardsThePeriodicState) {
  SoilCase c;
  c.start = StartKind::uniform;
  c.initial_C = 5;
  c.days = 8;
  double early = 0, late = 0;
  run_case(c, [&](const StepView& v) {
    double& worst = v.time_h < 24 ? early : late;
    if (v.time_h < 24 || v.time_h > 7 * 24) {
      for (int i = 1; i <= v.N; ++i) {
        worst = std::max(worst, std::fabs(v.T[i] - v.Ta[i]));
      }
    }
  });
  EXPECT_GT(early, 5.0);
  EXPECT_LT(late, 0.5);
}

}  // namespace
