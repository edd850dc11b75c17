#include "lab/convergence_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Convergence = ::testing::Test;

// The observed order of the finest level: the one theory speaks about.
double finest_order(const ConvergenceSeries& series) {
  return series.levels.back().observed_order;
}

// soiltemp's boundary order puts the new boundary value into the old-time
// part of the first and last rows: first order in time for every weight,
// Crank–Nicolson included. The textbook order keeps θ = 1/2 second order.
TEST_F(Convergence, OrdersInTime) {
  struct Case {
    double theta;
    BoundaryTreatment boundary;
    double order;
  };
  for (const Case c :
       {Case{0.5, BoundaryTreatment::soiltemp, 1.0}, Case{0.7, BoundaryTreatment::soiltemp, 1.0},
        Case{1.0, BoundaryTreatment::soiltemp, 1.0}, Case{0.5, BoundaryTreatment::textbook, 2.0},
        Case{0.7, BoundaryTreatment::textbook, 1.0}}) {
    const ConvergenceSeries series = time_convergence(c.theta, c.boundary, 3);
    ASSERT_EQ(series.levels.size(), 3u);
    EXPECT_TRUE(std::isnan(series.levels.front().observed_order));
    EXPECT_NEAR(finest_order(series), c.order, 0.1)
        << "θ " << c.theta << ", " << boundary_name(c.boundary);
    EXPECT_EQ(series.expected_order, static_cast<int>(c.order));
    EXPECT_EQ(series.levels[1].dt_h, series.levels[0].dt_h / 2);
  }
}

// At mesh ratio 1 the error against the closed form falls with dz² for both
// treatments; the coarsest level is the standard grid's run.
TEST_F(Convergence, OrdersInSpace) {
  struct Case {
    double theta;
    BoundaryTreatment boundary;
    double coarsest_C;  // largest |numerical − closed form| at dz = 2
  };
  for (const Case c : {Case{0.7, BoundaryTreatment::soiltemp, 0.446},
                       Case{0.7, BoundaryTreatment::textbook, 0.140},
                       Case{0.5, BoundaryTreatment::soiltemp, 0.668},
                       Case{0.5, BoundaryTreatment::textbook, 0.0425}}) {
    const ConvergenceSeries series = space_convergence(c.theta, c.boundary, space_study_spacings);
    ASSERT_EQ(series.levels.size(), 3u);
    EXPECT_NEAR(series.levels[0].max_difference_C, c.coarsest_C, 0.005)
        << "θ " << c.theta << ", " << boundary_name(c.boundary);
    EXPECT_NEAR(finest_order(series), 2.0, 0.15)
        << "θ " << c.theta << ", " << boundary_name(c.boundary);
  }
}

// One row per level; the first level of a series has no order.
TEST_F(Convergence, CsvHasARowPerLevel) {
  const auto series = run_convergence_study({0.7});
  ASSERT_EQ(series.size(), 4u);
  const std::string csv = convergence_csv(series);
  EXPECT_EQ(
      csv.rfind("study,boundary,theta,dz_cm,dt_h,max_difference_C,observed_order,blew_up\n", 0),
      0u);
  EXPECT_NE(csv.find("\ntime,soiltemp,0.7,2,0.5666666666666667,"), std::string::npos);
  EXPECT_NE(csv.find("\nspace,textbook,0.7,0.5,"), std::string::npos);
  std::size_t rows = 0;
  std::size_t empty_orders = 0;
  for (std::size_t at = csv.find('\n'); at + 1 < csv.size(); at = csv.find('\n', at + 1)) {
    ++rows;
    const std::size_t end = csv.find('\n', at + 1);
    empty_orders += csv.compare(end - 3, 3, ",,0") == 0 ? 1 : 0;  // no order, not blown up
  }
  EXPECT_EQ(rows, 2 * (time_study_halvings + space_study_spacings.size()));
  EXPECT_EQ(empty_orders, 4u);
}

// Past its stability limit a level blows up: it has no order, nor has the
// level after it, and the table and the picture say so.
TEST(Convergence, LevelsThatBlewUpHaveNoOrder) {
  const ConvergenceSeries explicitish = time_convergence(0.1, BoundaryTreatment::textbook, 3);
  ASSERT_EQ(explicitish.levels.size(), 3u);
  EXPECT_TRUE(explicitish.levels[0].blown_up);  // r = 1 > 0.625
  EXPECT_FALSE(explicitish.levels[1].blown_up);
  EXPECT_TRUE(std::isnan(explicitish.levels[1].observed_order));
  EXPECT_NEAR(explicitish.levels[2].observed_order, 1.0, 0.05);
  // In the CSV, the missing order is an empty cell, never "nan".
  const std::string csv = convergence_csv({explicitish});
  EXPECT_EQ(csv.find("nan"), std::string::npos) << csv;
  // The blown-up level and the next: no order, and blew_up says which blew up.
  EXPECT_NE(csv.find(",,1\ntime,textbook,0.1,2,0.2833333333333333,0.0494851827356122,,0\n"),
            std::string::npos)
      << csv;
  const std::string table = convergence_table({explicitish});
  EXPECT_NE(table.find("blew up"), std::string::npos) << table;
  const std::string script = convergence_script({explicitish}, "c.csv", "c.png");
  EXPECT_NE(script.find("($6 <= 20 ? $6 : 1/0)"), std::string::npos) << script;
}

}  // namespace
