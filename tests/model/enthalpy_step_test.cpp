#include "model/enthalpy_step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/math/tools/roots.hpp>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "model/case_stepper.hpp"
#include "model/frozen_ground.hpp"
#include "model/grid.hpp"

namespace {

using EnthalpyStep = ::testing::Test;
using NeumannSolution = ::testing::Test;

// The moist soil of the closed-form tests: 2.5 J/(cm³·K), 54 J/(cm·h·K)
// (1.5 W/(m·K)), water 0.3; frozen, 1.876 and 81.2 by the defaults.
constexpr double soil_capacity = 2.5;
constexpr double soil_conductivity = 54.0;

// Neumann's two-phase solution (Carslaw and Jaeger, §11.2): a deep soil at
// Ti above its freezing point Tf, its surface held at Ts below it from t = 0.
// The front lies at X = 2λ√(κf·t) and, with ν = √(κf/κu),
//   frozen, z < X:  T = Ts + (Tf − Ts)·erf(z/(2√(κf·t)))/erf(λ)
//   thawed, z > X:  T = Ti − (Ti − Tf)·erfc(z/(2√(κu·t)))/erfc(λν)
// where λ is the root of Stefan's condition L·dX/dt = kf·∂T/∂z⁻ − ku·∂T/∂z⁺:
//   L·λ·√κf = kf(Tf − Ts)·e^(−λ²)/(erf(λ)·√(πκf))
//             − ku(Ti − Tf)·e^(−λ²ν²)/(erfc(λν)·√(πκu)).
struct Neumann {
  double kf, cf, ku, cu, latent, Ts, Tf, Ti;
  double lambda = 0;

  double kappa_f() const { return kf / cf; }
  double kappa_u() const { return ku / cu; }
  void solve() {
    const double af = kappa_f(), au = kappa_u(), nu = std::sqrt(af / au);
    const double pi = std::numbers::pi;
    const auto stefan = [&](double l) {
      return kf * (Tf - Ts) * std::exp(-l * l) / (std::erf(l) * std::sqrt(pi * af)) -
             ku * (Ti - Tf) * std::exp(-l * l * nu * nu) /
                 (std::erfc(l * nu) * std::sqrt(pi * au)) -
             latent * l * std::sqrt(af);
    };
    boost::uintmax_t iterations = 200;
    const auto root = boost::math::tools::toms748_solve(
        stefan, 1e-6, 5.0, boost::math::tools::eps_tolerance<double>(50), iterations);
    lambda = (root.first + root.second) / 2;
  }
  double front(double t) const { return 2 * lambda * std::sqrt(kappa_f() * t); }
  double temperature(double z, double t) const {
    if (z < front(t)) {
      return Ts + (Tf - Ts) * std::erf(z / (2 * std::sqrt(kappa_f() * t))) / std::erf(lambda);
    }
    const double nu = std::sqrt(kappa_f() / kappa_u());
    return Ti - (Ti - Tf) * std::erfc(z / (2 * std::sqrt(kappa_u() * t))) / std::erfc(lambda * nu);
  }
};

// The moist soil at +2 °C, its surface dropped to −10 °C at t = 0, run as a
// case: a uniform start, the surface's mean −10 with no swing, a bottom
// closed to heat 6 m down, far below anything that moves.
SoilCase neumann_case(double dt_h, double theta, double dz, Water water) {
  SoilCase c;
  c.capacity = soil_capacity;
  c.conductivity = soil_conductivity;
  c.water = water;
  c.theta = theta;
  c.dt_h = dt_h;
  c.dz = dz;
  c.depth = 600;
  c.days = 10;
  c.mean_C = -10;
  c.swing_C = 0;
  c.bottom = BottomKind::no_flux;
  c.start = StartKind::uniform;
  c.initial_C = 2;
  return c;
}

Neumann neumann_of(const SoilCase& c) {
  const PhaseCell cell = phase_cell(c.capacity, c.conductivity, c.water);
  Neumann n{cell.frozen_conductivity, cell.frozen_capacity, cell.thawed_conductivity,
            cell.thawed_capacity,     cell.latent,          c.mean_C,
            c.water.freezing_point_C, c.initial_C};
  n.solve();
  return n;
}

// What a run makes of Neumann's problem after 10 days: its front's error
// (relative), the largest profile error more than `away` cm from the front
// (°C), and the range of every value it took.
struct NeumannRun {
  double front_error = 0;
  double profile_error = 0;
  double lowest = 0, highest = 0;
};

NeumannRun run_neumann(const SoilCase& c, double away) {
  const Neumann n = neumann_of(c);
  CaseStepper stepper(c);
  NeumannRun run{0, 0, 1e300, -1e300};
  stepper.advance(1'000'000, [&](const StepView& v) {
    run.lowest = std::min(run.lowest, *std::min_element(v.T + 1, v.T + v.N + 1));
    run.highest = std::max(run.highest, *std::max_element(v.T + 1, v.T + v.N + 1));
  });
  const StepView v = stepper.view();
  // The held surface is node 0, half a spacing above depth 0: the closed
  // form's surface.
  const double shift = c.dz / 2, t = v.time_h;
  run.front_error = (v.ice_front_cm + shift) / n.front(t) - 1;
  for (int i = 1; i <= v.N; ++i) {
    const double z = node_depth(i, c.dz) + shift;
    if (std::fabs(z - n.front(t)) > away) {
      run.profile_error = std::max(run.profile_error, std::fabs(v.T[i] - n.temperature(z, t)));
    }
  }
  return run;
}

const Water moist{0.3, 0.0, 0.0, 0.0, 0.0};

// Quarter-hour steps: the front within 2 % and the profile within 0.15 °C
// of Neumann's solution away from the front.
TEST_F(NeumannSolution, QuarterHourStepsFollowTheFrontAndProfile) {
  const NeumannRun run = run_neumann(neumann_case(0.25, 0.7, 1.0, moist), 3.0);
  RecordProperty("front_error", std::to_string(run.front_error));
  RecordProperty("profile_error", std::to_string(run.profile_error));
  EXPECT_LT(std::fabs(run.front_error), 0.02);
  EXPECT_LT(run.profile_error, 0.15);
}

// One-day steps, fully implicit: the front within 6 %, and no value ever
// outside the boundary's and the start's temperatures (no overshoot, no
// oscillation) by more than the rounding of T(H(T)).
TEST_F(NeumannSolution, DayStepsStayWithinRangeAndNearTheFront) {
  const NeumannRun run = run_neumann(neumann_case(24, 1.0, 1.0, moist), 10.0);
  RecordProperty("front_error", std::to_string(run.front_error));
  RecordProperty("lowest_C", std::to_string(run.lowest));
  RecordProperty("highest_C", std::to_string(run.highest));
  EXPECT_LT(std::fabs(run.front_error), 0.06);
  EXPECT_GE(run.lowest, -10.0 - 1e-12);
  EXPECT_LE(run.highest, 2.0 + 1e-12);
}

// Stefan's estimate X = √(2·kf·(Tf − Ts)·t/L) neglects the frozen soil's
// sensible heat and assumes the thawed soil at the freezing point: with the
// soil at 0 °C and a frozen capacity of 0.01 (a Stefan number of 0.001) the
// exact front differs from it by a part in 10⁴, and the model's must agree.
TEST_F(NeumannSolution, StefansEstimateWhenSensibleHeatVanishes) {
  Water water = moist;
  water.frozen_capacity = 0.01;
  SoilCase c = neumann_case(0.25, 0.7, 1.0, water);
  c.initial_C = 0;
  CaseStepper stepper(c);
  stepper.advance(1'000'000);
  const StepView v = stepper.view();
  const PhaseCell cell = phase_cell(c.capacity, c.conductivity, water);
  const double stefan = std::sqrt(2 * cell.frozen_conductivity * 10 * v.time_h / cell.latent);
  EXPECT_NEAR((v.ice_front_cm + c.dz / 2) / stefan, 1.0, 0.02);
  EXPECT_EQ(stepper.energy().unconverged_steps, 0);
}

// A narrow freezing range is the isothermal front spread over 0.05 °C:
// Neumann's front still holds to 2 %.
TEST_F(NeumannSolution, NarrowFreezingRangeApproachesIt) {
  Water water = moist;
  water.freezing_range_C = 0.05;
  SoilCase c = neumann_case(0.25, 0.7, 1.0, water);
  const Neumann n = neumann_of(neumann_case(0.25, 0.7, 1.0, moist));
  CaseStepper stepper(c);
  stepper.advance(1'000'000);
  const StepView v = stepper.view();
  EXPECT_NEAR((v.ice_front_cm + c.dz / 2) / n.front(v.time_h), 1.0, 0.02);
}

// Without water the enthalpy step is the θ-step's arithmetic in another
// order: every bottom and both boundary treatments agree with
// advance_column to rounding.
TEST_F(EnthalpyStep, WithoutWaterItIsTheThetaStep) {
  const int N = 12;
  const double dz = 1.5;
  for (const StepBottom bottom :
       {StepBottom{BottomKind::given, 4.0}, StepBottom{BottomKind::no_flux, 0.0},
        StepBottom{BottomKind::fixed, 7.0}}) {
    for (const auto boundary : {BoundaryTreatment::soiltemp, BoundaryTreatment::textbook}) {
      const Column dry = uniform_column(N, dz, 1.7, 12.0);
      const WaterColumn wet = uniform_water_column(N, dz, 1.7, 12.0, Water{});
      std::vector<double> T(N + 2), Tw(N + 2);
      for (int i = 0; i < N + 2; ++i) T[i] = Tw[i] = 10 + 5 * std::sin(0.7 * i);
      std::vector<double> H = column_enthalpy(wet, Tw.data());
      StepWorkspace ws;
      EnthalpyWorkspace ews;
      for (int step = 0; step < 30; ++step) {
        const double top = 20 * std::cos(0.3 * step);
        advance_column(dry, ws, T.data(), top, bottom, 0.6, 0.7, boundary);
        advance_enthalpy(wet, ews, H.data(), Tw.data(), top, bottom, 0.6, 0.7, boundary);
      }
      for (int i = 0; i < N + 2; ++i) EXPECT_NEAR(Tw[i], T[i], 1e-11) << i;
    }
  }
}

// A layered column, wet over dry over wet with a freezing range, under a
// surface swinging through the freezing point: the heat the two end faces
// pass equals the change of sensible plus latent heat to rounding, for
// every bottom, θ of 0.5 and 1, and steps of a quarter-hour and a day; and
// every step's Newton solve converges.
TEST_F(EnthalpyStep, EnergyIsConservedToRounding) {
  double worst = 0;  // |error| against the heat that moved
  int most_iterations = 0;
  for (const BottomKind bottom : {BottomKind::given, BottomKind::no_flux, BottomKind::fixed}) {
    for (const double theta : {0.5, 1.0}) {
      for (const double dt : {0.25, 24.0}) {
        SoilCase c;
        c.capacity = 2.5;
        c.conductivity = 54;
        c.water = moist;
        c.layers = {{20.0, 1.28, 10.8, "sand-dry"},
                    {45.0, 3.1, 56.88, "clay-saturated", {0.4, -0.2, 1.5, 0.0, 0.0}}};
        c.depth = 150;
        c.dz = 2;
        c.dt_h = dt;
        c.theta = theta;
        c.days = 60;
        c.mean_C = 3;  // a winter over soil that is 3 °C deep down
        c.swing_C = 8;
        c.annual_swing_C = 10;
        c.bottom = bottom;
        c.bottom_C = 3;
        ASSERT_TRUE(check_case(c).empty()) << check_case(c).reason;
        CaseStepper stepper(c);
        stepper.advance(1'000'000);
        const EnergyBalance e = stepper.energy();
        const double scale = std::fabs(e.sensible_J_cm2) + std::fabs(e.latent_J_cm2) +
                             std::fabs(e.top_J_cm2) + std::fabs(e.bottom_J_cm2);
        SCOPED_TRACE(testing::Message() << "bottom " << static_cast<int>(bottom) << " theta "
                                        << theta << " dt " << dt);
        EXPECT_GT(std::fabs(e.latent_J_cm2), 1.0);  // water froze or thawed
        EXPECT_LT(std::fabs(e.error()),
                  1e-12 * scale * static_cast<double>(stepper.difference().steps));
        EXPECT_EQ(e.unconverged_steps, 0);
        worst = std::max(worst, std::fabs(e.error()) / scale);
        most_iterations = std::max(most_iterations, e.most_iterations);
      }
    }
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", worst);
  RecordProperty("relative_energy_error", text);
  RecordProperty("most_iterations", most_iterations);
}

// A steady column through a freezing range: held at −10 °C above and +5 °C
// on its bottom face, the heat flux q is one through every depth, so the
// Kirchhoff transform Φ(T) = ∫λ dT runs straight in depth. With the
// conductivity kf·(ku/kf)^f over the range (f = s/R the liquid part,
// s = T − Ts the degrees above the solidus):
//   Φ = kf·s                                   s ≤ 0
//   Φ = kf·R·((ku/kf)^(s/R) − 1)/ln(ku/kf)     0 < s < R
//   Φ = Φ(R) + ku·(s − R)                      s ≥ R
TEST_F(EnthalpyStep, SteadyFreezingRangeFollowsKirchhoff) {
  const Water water{0.35, 0.0, 3.0, 0.0, 0.0};
  const PhaseCell cell = phase_cell(2.5, 40.0, water);
  const double kf = cell.frozen_conductivity, ku = cell.thawed_conductivity, R = 3.0;
  const double lr = std::log(ku / kf);
  const auto phi = [&](double T) {
    const double s = T - cell.solidus_C;
    if (s <= 0) return kf * s;
    if (s < R) return kf * R * (std::exp(lr * s / R) - 1) / lr;
    return kf * R * (ku / kf - 1) / lr + ku * (s - R);
  };
  const auto temperature = [&](double p) {
    if (p <= 0) return cell.solidus_C + p / kf;
    const double pr = kf * R * (ku / kf - 1) / lr;
    if (p < pr) return cell.solidus_C + R * std::log1p(p * lr / (kf * R)) / lr;
    return cell.solidus_C + R + (p - pr) / ku;
  };
  const int N = 100;
  const double dz = 0.5;
  const WaterColumn column = uniform_water_column(N, dz, 2.5, 40.0, water);
  std::vector<double> T(N + 2, 5.0);
  std::vector<double> H = column_enthalpy(column, T.data());
  EnthalpyWorkspace ws;
  for (int step = 0; step < 200; ++step) {
    advance_enthalpy(column, ws, H.data(), T.data(), -10.0, {BottomKind::fixed, 5.0}, 50.0, 1.0);
  }
  // Node 0 at −dz/2 holds −10 °C, the face at N·dz holds 5 °C.
  const double top = -dz / 2, bottom = N * dz;
  for (int i = 1; i <= N; ++i) {
    const double z = node_depth(i, dz);
    const double p = phi(-10.0) + (phi(5.0) - phi(-10.0)) * (z - top) / (bottom - top);
    EXPECT_NEAR(T[i], temperature(p), 0.02) << "depth " << z;
  }
}

}  // namespace
