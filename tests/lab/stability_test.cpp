#include "lab/stability_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "exchange/exchange_files.hpp"

namespace {

using Stability = ::testing::Test;

// The modes of the standard grid (15 nodes, fixed ends) grow exactly where the
// limit r = 1/(2·(1 − 2θ)) says, up to the finest mode's shortfall of 1 % on
// the limit itself.
TEST_F(Stability, GridModesGrowBeyondTheLimit) {
  struct Cell {
    double theta;
    double mesh_ratio;
    bool stable;
  };
  for (const Cell c : {Cell{0.0, 0.5, true}, Cell{0.0, 0.51, false}, Cell{0.0, 0.1, true},
                       Cell{0.25, 1.0, true}, Cell{0.25, 1.05, false}, Cell{0.4, 2.5, true},
                       Cell{0.4, 2.6, false}, Cell{0.45, 10.0, false}, Cell{0.5, 10.0, true},
                       Cell{0.7, 1.0, true}, Cell{1.0, 1000.0, true}}) {
    EXPECT_EQ(largest_amplification(c.theta, c.mesh_ratio, 15) <= 1.0, c.stable)
        << "θ " << c.theta << " r " << c.mesh_ratio;
  }
}

// Cells of the map, classified and run: past the limit the explicit side blows
// up, the implicit side and soiltemp's own case do not.
TEST_F(Stability, CellsBlowUpWhereTheoryPredicts) {
  struct Probe {
    double theta;
    double mesh_ratio;
    bool stable_in_theory;
    bool blows_up;
  };
  for (const Probe p : {Probe{0.0, 0.4, true, false}, Probe{0.0, 1.0, false, true},
                        Probe{0.25, 2.0, false, true}, Probe{0.4, 2.0, true, false},
                        Probe{0.5, 10.0, true, false}, Probe{1.0, 10.0, true, false}}) {
    const StabilityCell cell = run_stability_cell(p.theta, p.mesh_ratio);
    EXPECT_EQ(cell.stable_in_theory, p.stable_in_theory)
        << "θ " << p.theta << " r " << p.mesh_ratio;
    EXPECT_EQ(has_blown_up(cell.max_difference_C), p.blows_up)
        << "θ " << p.theta << " r " << p.mesh_ratio << ": " << cell.max_difference_C << " °C";
  }
  const StabilityCell standard = run_stability_cell(0.7, 1.0);
  EXPECT_NEAR(standard.max_difference_C, 0.446, 0.001);
  EXPECT_EQ(standard.steps, full_run_steps());
}

// The map's axes hold soiltemp's case exactly, so that its cell is its run.
TEST_F(Stability, MapAxesHoldTheStandardCase) {
  const auto thetas = stability_thetas(21);
  const auto ratios = stability_mesh_ratios(25);
  EXPECT_EQ(thetas.front(), 0.0);
  EXPECT_EQ(thetas.back(), 1.0);
  EXPECT_EQ(thetas[14], 0.7);
  EXPECT_NEAR(ratios.front(), 0.1, 1e-15);
  EXPECT_NEAR(ratios.back(), 10.0, 1e-13);
  EXPECT_EQ(ratios[12], 1.0);
}

// A blown-up run keeps its row: inf as text, nan as an empty cell (R and
// spreadsheets read "nan" as text, and the column with it).
TEST_F(Stability, CsvKeepsBlownUpRows) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string csv = stability_csv({StabilityCell{0.7, 1.0, 0.25, true, 128, 0.5},
                                         StabilityCell{0.0, 10.0, inf, false, 13, 1e20},
                                         StabilityCell{0.0, 8.0, nan, false, 16, 1e18}});
  EXPECT_EQ(csv,
            "theta,mesh_ratio,max_difference_C,stable_in_theory,blew_up\n"
            "0.7,1,0.25,1,0\n"
            "0,10,,0,1\n"
            "0,8,,0,1\n");
  EXPECT_TRUE(has_blown_up(inf));
  EXPECT_TRUE(has_blown_up(nan));
}

// The comparison with the theory: a run that blew up where the theory calls
// it stable, or stayed bounded where it calls it unstable, is a disagreement.
TEST_F(Stability, SummaryCountsBlownUpRunsAndDisagreementsWithTheTheory) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto cell = [](double difference, bool stable) {
    StabilityCell c;
    c.max_difference_C = difference;
    c.stable_in_theory = stable;
    return c;
  };
  const std::vector<StabilityCell> cells = {
      cell(0.4, true),                        // agrees: bounded, stable
      cell(inf, false),                       // agrees: blown up, unstable
      cell(nan, false),                       // agrees: nan counts as blown up
      cell(blown_up_difference_C + 1, true),  // disagrees: blown up, yet stable
      cell(3.0, false),                       // disagrees: bounded, yet unstable
  };
  const StabilitySummary summary = summarize_stability(cells);
  EXPECT_EQ(summary.cells, 5);
  EXPECT_EQ(summary.blown_up, 3);
  EXPECT_EQ(summary.unstable_in_theory, 3);
  EXPECT_EQ(summary.disagreements, 2);
  ASSERT_EQ(summary.disagreeing.size(), 2u);
  EXPECT_EQ(summary.disagreeing[0].max_difference_C, blown_up_difference_C + 1);
  EXPECT_EQ(summary.disagreeing[1].max_difference_C, 3.0);
}

}  // namespace
