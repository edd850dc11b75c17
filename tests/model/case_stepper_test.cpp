#include "model/case_stepper.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "model/periodic_wave.hpp"
#include "model/profile_flux.hpp"
#include "model/waves.hpp"

namespace {

using CaseStepper_ = ::testing::Test;
using ExactWave_ = ::testing::Test;

std::vector<double> all_profiles(const SoilCase& c, long long slice) {
  std::vector<double> values;
  const auto keep = [&](const StepView& v) {
    values.push_back(v.time_h);
    values.insert(values.end(), v.T, v.T + v.N + 2);
    values.insert(values.end(), v.Ta, v.Ta + v.N + 2);
  };
  if (slice == 0) {
    run_case(c, keep);
    return values;
  }
  CaseStepper stepper(c);
  while (!stepper.advance(slice, keep)) {
  }
  return values;
}

// A case stepped in slices of any size is run_case's run, to the bit: the
// default case, two layers over a held bottom from a uniform start, and a
// blown-up explicit run (nan compares unequal, so the bits are compared).
TEST_F(CaseStepper_, SlicesGiveRunCasesBits) {
  SoilCase layered;
  layered.layers = {{9.0, 1.2, 4.0, ""}, {17.0, 3.0, 20.0, ""}};
  layered.bottom = BottomKind::fixed;
  layered.bottom_C = 5;
  layered.start = StartKind::uniform;
  layered.initial_C = 12;
  SoilCase explicit_run;
  explicit_run.theta = 0;
  explicit_run.dt_factor = 1.3;
  explicit_run.days = 6;
  for (const SoilCase& c : {SoilCase{}, layered, explicit_run}) {
    const std::vector<double> whole = all_profiles(c, 0);
    for (const long long slice : {1LL, 7LL, 1000000LL}) {
      const std::vector<double> sliced = all_profiles(c, slice);
      ASSERT_EQ(sliced.size(), whole.size());
      EXPECT_EQ(std::memcmp(sliced.data(), whole.data(), whole.size() * sizeof(double)), 0)
          << "slice " << slice;
    }
    CaseStepper stepper(c);
    stepper.advance(100000000);
    const RunDifference a = run_case(c), b = stepper.difference();
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_TRUE(a.max_abs_C == b.max_abs_C || (std::isnan(a.max_abs_C) && std::isnan(b.max_abs_C)));
    EXPECT_EQ(a.last_day_max_C, b.last_day_max_C);
  }
}

// On finer grids the scheme's flux through every face, the surface's and the
// one between the soils among them, comes nearer the exact flux there (with
// the textbook boundary values: soiltemp's new ones in the old-time part put
// a first-order error on the surface face).
TEST_F(CaseStepper_, FluxOfTheProfileMeetsTheExactFlux) {
  SoilCase c;
  c.layers = {{10.0, 1.2, 4.0, ""}};
  c.boundary = BoundaryTreatment::textbook;
  double previous = 0;
  for (const double dz : {1.0, 0.5, 0.25}) {
    c.dz = dz;
    CaseStepper stepper(c);
    stepper.advance(100000000);
    const StepView v = stepper.view();
    const std::vector<double> flux = profile_flux(stepper.cells(), v.T);
    double worst = 0;
    for (int i = 0; i <= v.N; ++i) {
      const double z = i * dz;
      const PeriodicState& s = stepper.state();
      worst = std::max(worst,
                       std::fabs(flux[i] - periodic_flux(s, z, v.time_h, layer_at(s.column, z))));
    }
    EXPECT_LT(worst, 0.01 * 17) << "dz " << dz;  // the surface flux swings by about ±17
    if (previous > 0) {
      EXPECT_LT(worst, previous * 0.6) << "dz " << dz;
    }
    previous = worst;
  }
}

// One deep soil: the daily wave is swing·e^(−z/zd), late by (z/zd)/ω, about
// the mean; a held bottom bends the mean straight to the held value.
TEST_F(ExactWave_, DeepSoilsClosedFormAndAHeldMean) {
  const SoilCase c;
  const PeriodicState s = periodic_state(case_column(c), case_surface(c));
  const double zd = case_setup(c).zd;
  for (const double z : {0.0, 3.0, 10.0, 25.0}) {
    const ExactWave w = periodic_wave(s, z);
    EXPECT_NEAR(w.amplitude_C, wave_amplitude(c.swing_C, z, zd), 1e-12) << z;
    EXPECT_NEAR(w.lag_h, wave_lag(z, zd, c.swing_C > 0 ? standard::omega : 0), 1e-9) << z;
    EXPECT_DOUBLE_EQ(w.mean_C, c.mean_C);
  }
  SoilCase held = c;
  held.bottom = BottomKind::fixed;
  held.bottom_C = 0;
  const PeriodicState h = periodic_state(case_column(held), case_surface(held));
  const double bottom = case_column(held).bottom_cm;
  EXPECT_NEAR(periodic_wave(h, bottom).mean_C, 0.0, 1e-9);
  EXPECT_NEAR(periodic_wave(h, bottom / 2).mean_C, c.mean_C / 2, 1e-9);
  EXPECT_NEAR(periodic_wave(h, bottom).amplitude_C, 0.0, 1e-9);
}

}  // namespace

namespace {

using FaceFluxes_ = ::testing::Test;

// The column's heat per unit area, Σ C·T·dz (J/cm²).
double heat_content(const Column& cells, const StepView& v) {
  double heat = 0;
  for (int i = 1; i <= v.N; ++i) {
    heat += cells.capacity[i] * v.T[i] * v.dz;
  }
  return heat;
}

}  // namespace

// The face fluxes are the scheme's own: over one step the column's heat
// changes by exactly what the surface face lets in and the bottom face lets
// out, weighted θ new and 1 − θ old, for every bottom and across layers. A
// closed bottom's face carries nothing, and the periodic state's flux is the
// same seen from either side of the faces between soils.
TEST_F(FaceFluxes_, BalanceTheColumnsHeatAndMeetAtEveryFace) {
  for (const BottomKind bottom : {BottomKind::given, BottomKind::no_flux, BottomKind::fixed}) {
    SCOPED_TRACE(std::string(name_of(bottom_names, bottom)));
    SoilCase c;
    c.layers = {{7.0, 1.2, 4.0, ""}, {19.0, 3.0, 20.0, ""}};
    c.boundary = BoundaryTreatment::textbook;
    c.theta = 0.6;
    c.bottom = bottom;
    c.bottom_C = 11;
    CaseStepper stepper(c);
    stepper.advance(40);
    const auto fluxes = [&] {
      const StepView v = stepper.view();
      return face_fluxes(stepper.cells(), stepper.state(), v.T, v.time_h);
    };
    const std::vector<FaceFlux> before = fluxes();
    const double heat_before = heat_content(stepper.cells(), stepper.view());
    stepper.advance(1);
    const std::vector<FaceFlux> after = fluxes();
    const double gained_W_m2 = (heat_content(stepper.cells(), stepper.view()) - heat_before) /
                               stepper.setup().dt * watts_per_m2_in_one_j_per_cm2_h;
    const auto net = [](const std::vector<FaceFlux>& f) {
      return f.front().numerical_W_m2 - f.back().numerical_W_m2;
    };
    ASSERT_EQ(after.size(), static_cast<std::size_t>(stepper.setup().N) + 1);
    EXPECT_NEAR(gained_W_m2, c.theta * net(after) + (1 - c.theta) * net(before),
                1e-9 * std::fabs(after.front().numerical_W_m2));
    EXPECT_DOUBLE_EQ(after.back().depth_cm, stepper.setup().N * c.dz);
    if (bottom == BottomKind::no_flux) {
      EXPECT_EQ(after.back().numerical_W_m2, 0.0);
      EXPECT_NEAR(after.back().closed_form_W_m2, 0.0, 1e-9);
    }
    const PeriodicState& s = stepper.state();
    for (std::size_t j = 1; j < s.column.layers.size(); ++j) {
      const double z = s.column.layers[j].top_cm;
      const double t = stepper.view().time_h;
      EXPECT_NEAR(periodic_flux(s, z, t, j - 1), periodic_flux(s, z, t, j),
                  1e-12 * std::fabs(periodic_flux(s, 0, t, 0)))
          << z << " cm";
    }
  }
}

// The periodic state's frost depth is d·ln(A/mean) for one wave of swing A
// over a mean above 0 °C, with d that wave's damping depth; nothing when the
// surface never freezes, the whole column when the mean is below 0 °C.
TEST_F(ExactWave_, FrostDepthIsTheDampingDepthTimesLnSwingOverMean) {
  struct Case {
    double mean_C, swing_C, annual_swing_C, expected_cm;
  };
  const double kappa = 12.0 / 1.7;
  const double daily = damping_depth(kappa, standard::omega);
  const double yearly = damping_depth(kappa, angular_frequency(hours_per_year));
  const Case cases[] = {{3, 6, 0, daily * std::log(2.0)},
                        {2, 0, 10, yearly * std::log(5.0)},
                        {5, 3, 0, std::nan("")},
                        {-1, 3, 0, 600.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mean_C);
    SoilCase c;
    c.mean_C = k.mean_C;
    c.swing_C = k.swing_C;
    c.annual_swing_C = k.annual_swing_C;
    c.depth = 600;
    const PeriodicState state = periodic_state(case_column(c), case_surface(c));
    const double depth = periodic_frost_depth(state, 600);
    if (std::isnan(k.expected_cm)) {
      EXPECT_TRUE(std::isnan(depth)) << depth;
    } else {
      EXPECT_NEAR(depth, k.expected_cm, 0.001 * k.expected_cm);
    }
  }
}
