#include "model/frozen_ground.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/case_stepper.hpp"
#include "model/profile.hpp"

namespace {

using FrozenGround = ::testing::Test;

// The ice of a column: its content, its front laid from each cell's top, and
// the column's heat split into sensible and latent.
TEST_F(FrozenGround, IceFrontContentAndHeat) {
  const Water water{0.3, 0.0, 0.0, 0.0, 0.0};
  const WaterColumn column = uniform_water_column(4, 2.0, 2.5, 54.0, water);
  const PhaseCell& cell = column.cells[1];
  // Cells 1 and 2 frozen, cell 3 a quarter frozen, cell 4 thawed.
  const std::vector<double> H = {-5.0, -1.0, -0.5, 0.75 * cell.latent, cell.latent + 5.0, 9.0};
  std::vector<double> liquid(6), ice(6);
  phase_profile(column, H.data(), liquid.data(), ice.data());
  EXPECT_NEAR(ice[1], 0.3 / 0.917, 1e-15);
  EXPECT_NEAR(ice[3], 0.25 * 0.3 / 0.917, 1e-15);
  EXPECT_EQ(ice[4], 0.0);
  EXPECT_NEAR(ice_front_depth(column, liquid.data()), 2 * 2.0 + 0.25 * 2.0, 1e-12);
  const ColumnHeat heat = column_heat(column, H.data(), liquid.data());
  EXPECT_NEAR(heat.latent_J_cm2, (0.75 + 1.0) * cell.latent * 2.0, 1e-12);
  EXPECT_NEAR(heat.sensible_J_cm2 + heat.latent_J_cm2,
              (-1.0 - 0.5 + 0.75 * cell.latent + cell.latent + 5.0) * 2.0, 1e-12);
  std::vector<double> thawed(6, 1.0);
  EXPECT_TRUE(std::isnan(ice_front_depth(column, thawed.data())));
}

// The cold-climate case: the reference soil under a surface of 2 °C with
// ±10 °C over the year and ±4 °C over the day, from summer through a
// winter. Without water the frost reaches about 2.3 m; with a water
// content of 0.3 its latent heat holds the frost near Stefan's estimate
// X = √(2·kf·F/L) (F the surface's freezing index, °C·h), well under
// two-thirds of conduction's depth.
SoilCase cold_climate() {
  SoilCase c;
  c.mean_C = 2;
  c.swing_C = 4;
  c.period_h = 24;
  c.annual_swing_C = 10;
  c.annual_peak_day = 1;  // the run starts at the summer's peak
  c.depth = 800;
  c.dz = 2;
  c.dt_h = 2;
  c.theta = 1;
  c.days = 365;
  return c;
}

// ∫ max(0, −surface) dt over the run (°C·h), by the midpoint rule.
double freezing_index(const SoilCase& c) {
  const PeriodicState state = periodic_state(case_column(c), case_surface(c));
  double index = 0;
  const double h = 0.05;
  const auto samples = static_cast<int>(24 * c.days / h);
  for (int k = 0; k < samples; ++k) {
    index += std::max(0.0, -periodic_temperature(state, 0.0, (k + 0.5) * h)) * h;
  }
  return index;
}

TEST_F(FrozenGround, ColdClimateFrostNearStefanWellAboveConduction) {
  SoilCase dry = cold_climate();
  ColdestTracker coldest(case_setup(dry).N);
  run_case(dry, [&](const StepView& v) { coldest.follow(v); });
  const double conduction_cm = coldest.frost().depth_cm;

  SoilCase wet = cold_climate();
  wet.water = {0.3, 0.0, 0.0, 0.0, 0.0};
  CaseStepper stepper(wet);
  FrozenGroundTracker winter(stepper.setup().N);
  stepper.advance(1'000'000, [&](const StepView& v) { winter.follow(v); });
  const PhaseCell cell = phase_cell(wet.capacity, wet.conductivity, wet.water);
  const double stefan_cm =
      std::sqrt(2 * cell.frozen_conductivity * freezing_index(wet) / cell.latent);

  RecordProperty("conduction_cm", std::to_string(conduction_cm));
  RecordProperty("latent_cm", std::to_string(winter.deepest_front_cm()));
  RecordProperty("stefan_cm", std::to_string(stefan_cm));
  EXPECT_NEAR(conduction_cm, 226, 15);
  EXPECT_LT(winter.deepest_front_cm(), 2.0 / 3.0 * conduction_cm);
  EXPECT_GT(winter.deepest_front_cm(), 0.6 * stefan_cm);
  EXPECT_LT(winter.deepest_front_cm(), 1.05 * stefan_cm);
  // The surface node held ice for months, the deepest front's node for less.
  EXPECT_GT(winter.frozen_hours()[1], 24 * 60.0);
  EXPECT_GT(winter.ice_hours(), winter.frozen_hours()[1] - 1e-9);
  const EnergyBalance e = stepper.energy();
  EXPECT_LT(std::fabs(e.error()), 1e-9 * (std::fabs(e.top_J_cm2) + std::fabs(e.bottom_J_cm2)));
  EXPECT_EQ(e.unconverged_steps, 0);
}

}  // namespace
