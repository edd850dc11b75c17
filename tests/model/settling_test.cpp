#include "model/settling.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Runs c beside its twin; the settling and the run's own largest differences.
struct Measured {
  Settling settling;
  RunDifference difference;
};

Measured measure(const SoilCase& c, double tolerance_C) {
  CaseStepper run(c);
  SettlingTwin twin(c, tolerance_C);
  run.advance(max_run_steps, [&twin](const StepView& v) { twin.follow(v); });
  return {twin.settling(), run.difference()};
}

}  // namespace

// A deep column of one soil from a uniform start: the measured settling time
// is the slowest mode's estimate, for each bottom (a held value or none
// below, a closed bottom four times slower).
TEST(Settling, DeepSoilSettlesAsItsSlowestModeSays) {
  struct Case {
    BottomKind bottom;
    double days;
    double time_constant_h;  // L²/(π²κ), L from −dz/2 to where the remnant is held
  };
  const double kappa = 12.0 / 1.7;
  const double pi2 = std::acos(-1.0) * std::acos(-1.0);
  const Case cases[] = {{BottomKind::given, 40, 101.0 * 101.0 / (pi2 * kappa)},
                        {BottomKind::fixed, 40, 100.5 * 100.5 / (pi2 * kappa)},
                        {BottomKind::no_flux, 160, 4 * 100.5 * 100.5 / (pi2 * kappa)}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(name_of(bottom_names, k.bottom)));
    SoilCase c;
    c.depth = 100;
    c.dz = 1;
    c.theta = 0.5;
    c.boundary = BoundaryTreatment::textbook;
    c.start = StartKind::uniform;
    c.initial_C = 5;
    c.bottom = k.bottom;
    c.bottom_C = 14;
    c.days = k.days;
    const Measured m = measure(c, 0.1);
    EXPECT_NEAR(m.settling.mode.time_constant_h, k.time_constant_h, 1e-9 * k.time_constant_h);
    ASSERT_FALSE(std::isnan(m.settling.settled_h));
    EXPECT_NEAR(m.settling.settled_h, m.settling.mode.estimate_h,
                0.05 * m.settling.mode.estimate_h);
    EXPECT_LE(m.settling.final_remnant_C, 0.1);
  }
}

// The remnant is the start's alone: on soiltemp's grid, whose own error is
// about 0.44 °C, a uniform start still settles within 0.1 °C; a run that
// ends before it says so, with what is left. A layered column has no
// single-sine mode to estimate with.
TEST(Settling, MeasuresTheStartAloneAndSaysWhenTheRunEndsFirst) {
  SoilCase c;
  c.start = StartKind::uniform;
  c.initial_C = 5;
  c.days = 10;
  const Measured settled = measure(c, 0.1);
  EXPECT_GT(settled.difference.last_day_max_C, 0.4);
  EXPECT_FALSE(std::isnan(settled.settling.settled_h));
  EXPECT_NEAR(settled.settling.settled_h, settled.settling.mode.estimate_h,
              0.05 * settled.settling.mode.estimate_h);

  c.days = 0.5;
  const Measured cut_short = measure(c, 0.1);
  EXPECT_TRUE(std::isnan(cut_short.settling.settled_h));
  EXPECT_GT(cut_short.settling.final_remnant_C, 0.1);

  c.layers = {{10.0, 1.2, 4.0, ""}};
  EXPECT_TRUE(std::isnan(slowest_mode(c, 0.1).estimate_h));
}
