#include "soiltemp/globals.hpp"

#include "model/periodic_state.hpp"
#include "model/theta_step.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "support/default_run.hpp"
#include "support/model_state.hpp"

namespace {

using namespace run_constants;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The run's derived values, computed the way the program computes them.
const double kappa = thermal_diffusivity(lambda, Cv);
const int N = node_count(Zmax, dz);
const double dt = time_step(dz, dtFactor, kappa);

void clear_system() {
  std::fill(std::begin(A), std::end(A), 0.0);
  std::fill(std::begin(B), std::end(B), 0.0);
  std::fill(std::begin(C), std::end(C), 0.0);
  std::fill(std::begin(D), std::end(D), 0.0);
}

// Puts the model at time `time` with the run's damping depth.
void set_time(double time) {
  zd = damping_depth(kappa, omega);
  t = time;
}

double closed_form(double depth, double time) {
  return 20.0 + 10.0 * std::exp(-depth / zd) * std::sin(omega * time - depth / zd);
}

// ---- Derived quantities ---------------------------------------------------

TEST(DerivedConstants, MatchTheRunsSoil) {
  EXPECT_EQ(N, 15);
  EXPECT_DOUBLE_EQ(dt, 17.0 / 30.0);
  EXPECT_NEAR(dt, 4 * 1.7 / 12, 1e-15);
  // The mesh ratio kappa·dt/dz² is one: the step is dz²/kappa.
  EXPECT_DOUBLE_EQ(kappa * dt / (dz * dz), 1.0);
  EXPECT_EQ(damping_depth(kappa, omega), std::sqrt(2 * (12.0 / 1.7) / (3.14 / 12)));
  EXPECT_NEAR(damping_depth(kappa, omega), 7.35, 0.01);
  // π is taken as 3.14, so the period is exactly 24 h, not 24.0122 h.
  EXPECT_EQ(2 * 3.14 / omega, 24.0);
  EXPECT_EQ(standard::period_h, 24.0);
  EXPECT_NEAR(wave_period(omega), 24.0122, 1e-4);
}

TEST(DerivedConstants, NodeCountTruncatesTheRemainder) {
  EXPECT_EQ(node_count(30.0, 2.0), 15);
  EXPECT_EQ(node_count(31.0, 2.0), 15);
  EXPECT_EQ(node_count(31.9, 2.0), 15);
  EXPECT_EQ(node_count(2.0, 2.0), 1);
}

TEST(DerivedConstants, NodesAreCellCentred) {
  EXPECT_EQ(node_depth(0), -1.0);
  EXPECT_EQ(node_depth(1), 1.0);
  EXPECT_EQ(node_depth(N), 29.0);
  EXPECT_EQ(node_depth(N + 1), 31.0);
}

// ---- Closed-form solution -------------------------------------------------

TEST(ClosedForm, InitialProfileAroundTheSurface) {
  set_time(0.0);
  double v[2];
  get_analytical_solution(v, 1);
  EXPECT_NEAR(v[0], 21.6, 0.05);  // above the surface the phase leads
  EXPECT_NEAR(v[1], 18.8, 0.05);
  EXPECT_DOUBLE_EQ(v[0], closed_form(-1.0, 0.0));
  EXPECT_DOUBLE_EQ(v[1], closed_form(1.0, 0.0));
}

TEST(ClosedForm, FollowsTheDampedDelayedWaveAtEveryNodeAndTime) {
  for (const double time : {0.0, 3.7, 6.0, 12.0, 71.5}) {
    set_time(time);
    std::vector<double> v(N + 2);
    get_analytical_solution(v.data(), N + 1);
    for (int i = 0; i <= N + 1; ++i) {
      EXPECT_NEAR(v[i], closed_form(node_depth(i), time), 1e-12) << "node " << i << " t " << time;
    }
  }
}

TEST(ClosedForm, ApproachesTheMeanFarBelowTheDampingDepth) {
  set_time(6.0);  // surface at its maximum
  std::vector<double> v(max_nodes + 1);
  get_analytical_solution(v.data(), max_nodes);
  EXPECT_NEAR(v[max_nodes], 20.0, 1e-9);  // ~27 damping depths down
  EXPECT_GT(std::abs(v[1] - 20.0), 8.0);
}

TEST(ClosedForm, WritesExactlyNPlusOneValues) {
  set_time(1.0);
  for (const int n : {-3, -1, 0, 4}) {
    std::vector<double> v(8, nan);
    get_analytical_solution(v.data(), n);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(std::isnan(v[i]), i > n) << "n " << n << " entry " << i;
    }
  }
}

// ---- Tridiagonal solver ---------------------------------------------------

TEST(TridiagonalSolver, TwoRowExampleAndWhatEliminationLeaves) {
  clear_system();
  A[2] = 1;
  B[1] = 4;
  B[2] = 4;
  C[1] = 1;
  D[1] = 5;
  D[2] = 5;
  double x[4] = {nan, nan, nan, nan};
  solve_tridiagobal_matrix(x, 1, 2);
  EXPECT_DOUBLE_EQ(x[1], 1.0);
  EXPECT_DOUBLE_EQ(x[2], 1.0);
  EXPECT_TRUE(std::isnan(x[0]) && std::isnan(x[3])) << "entries outside the range were written";
  EXPECT_EQ(B[2], 3.75);
  EXPECT_EQ(D[2], 3.75);
  EXPECT_EQ(A[2], 1.0);
  EXPECT_EQ(C[1], 1.0);

  // B and D now hold eliminated values: solving again is a different system.
  solve_tridiagobal_matrix(x, 1, 2);
  EXPECT_DOUBLE_EQ(x[1], 15.0 / 14.0);
  EXPECT_DOUBLE_EQ(x[2], 5.0 / 7.0);
}

TEST(TridiagonalSolver, SingleRowChangesNoCoefficient) {
  clear_system();
  A[7] = nan;  // never read
  B[7] = 4;
  C[7] = nan;  // never read
  D[7] = 10;
  double x[9];
  std::fill(std::begin(x), std::end(x), nan);
  solve_tridiagobal_matrix(x, 7, 7);
  EXPECT_EQ(x[7], 2.5);
  EXPECT_TRUE(std::isnan(x[6]) && std::isnan(x[8]));
  EXPECT_EQ(B[7], 4.0);
  EXPECT_EQ(D[7], 10.0);
}

// Random diagonally dominant systems of several sizes and positions, checked
// by the residual of the original system, computed row by row.
TEST(TridiagonalSolver, ResidualIsSmallOnRandomDominantSystems) {
  std::mt19937 rng(20261216);
  std::uniform_real_distribution<double> coefficient(-1.0, 1.0);
  struct Range {
    int start;
    int end;
  };
  for (const Range range : {Range{1, 2}, Range{1, 15}, Range{0, 100}, Range{40, 73}, Range{3, 4}}) {
    clear_system();
    std::vector<double> a(max_nodes + 1), b(max_nodes + 1), c(max_nodes + 1), d(max_nodes + 1);
    for (int i = range.start; i <= range.end; ++i) {
      a[i] = i > range.start ? coefficient(rng) : 0.0;
      c[i] = i < range.end ? coefficient(rng) : 0.0;
      b[i] = (std::abs(a[i]) + std::abs(c[i]) + 0.5) * (coefficient(rng) < 0 ? -1 : 1);
      d[i] = 10 * coefficient(rng);
      A[i] = a[i];
      B[i] = b[i];
      C[i] = c[i];
      D[i] = d[i];
    }
    // Values outside the range must not be read: poison them.
    A[range.start] = nan;
    C[range.end] = nan;
    std::vector<double> x(max_nodes + 2, nan);
    solve_tridiagobal_matrix(x.data(), range.start, range.end);

    double worst = 0;
    for (int i = range.start; i <= range.end; ++i) {
      double lhs = b[i] * x[i];
      if (i > range.start) lhs += a[i] * x[i - 1];
      if (i < range.end) lhs += c[i] * x[i + 1];
      worst = std::max(worst, std::abs(lhs - d[i]));
    }
    EXPECT_LT(worst, 1e-12) << "rows " << range.start << " … " << range.end;
  }
}

// ---- Implicit step --------------------------------------------------------

// A linear profile (a constant one included) with matching boundary values is
// a steady state of the scheme: every row's coefficients balance, and a wrong
// sign, weight or neighbour breaks that.
TEST(ImplicitStep, LinearProfilesAreSteadyStates) {
  struct Profile {
    double top;
    double slope;  // °C per node
  };
  for (const Profile p :
       {Profile{20.0, 0.0}, Profile{-5.0, 0.0}, Profile{10.0, 0.75}, Profile{30.0, -1.3}}) {
    std::vector<double> T(N + 2), Ta(N + 2);
    for (int i = 0; i <= N + 1; ++i) {
      T[i] = Ta[i] = p.top + p.slope * i;
    }
    clear_system();
    for (int step = 0; step < 10; ++step) {
      advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);
    }
    for (int i = 0; i <= N + 1; ++i) {
      EXPECT_NEAR(T[i], Ta[i], 64 * std::numeric_limits<double>::epsilon() * 30)
          << "top " << p.top << " slope " << p.slope << " node " << i;
    }
  }
}

TEST(ImplicitStep, FirstStepOfTheRun) {
  set_time(0.0);
  std::vector<double> T(N + 2), Ta(N + 2);
  get_analytical_solution(T.data(), N + 1);
  const double old_top = T[0];
  set_time(dt);
  get_analytical_solution(Ta.data(), N + 1);
  clear_system();
  A[0] = B[0] = C[0] = D[0] = -99;  // rows outside 1 … N keep what they held
  A[N + 1] = B[N + 1] = C[N + 1] = D[N + 1] = -99;

  advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);

  EXPECT_EQ(T[0], Ta[0]);
  EXPECT_EQ(T[N + 1], Ta[N + 1]);
  EXPECT_NEAR(T[1] - Ta[1], 0.23, 0.01);
  EXPECT_NEAR(T[2] - Ta[2], 0.08, 0.01);
  for (int i = 5; i <= N; ++i) {
    EXPECT_LT(std::abs(T[i] - Ta[i]), 0.02) << "node " << i;
  }

  // The solver leaves row 1's right-hand side as step 3 made it; adding back
  // the folded boundary term gives the filled value, whose old-time part
  // must already use the new boundary value.
  EXPECT_NEAR(D[1], -108.0, 0.5);
  EXPECT_NEAR(D[1] + A[1] * T[0], -59.1, 0.05);
  const double with_old_boundary = D[1] + A[1] * T[0] + 0.9 * (T[0] - old_top);
  EXPECT_NEAR(with_old_boundary, -57.6, 0.05);

  EXPECT_NEAR(A[1], 2.1, 1e-12);
  EXPECT_NEAR(C[N], 2.1, 1e-12);
  EXPECT_NEAR(B[1], -7.2, 1e-12);
  for (double* row : {A, B, C, D}) {
    EXPECT_EQ(row[0], -99);
    EXPECT_EQ(row[N + 1], -99);
  }
}

// With one node both folds act on row 1. The old-time part uses the new
// boundary values 17 and 19 in soiltemp's order, the old 7 and 13 in the
// textbook's; the new-time part folds in 17 and 19 either way.
TEST(ImplicitStep, OneNodeFoldsBothBoundariesIntoTheSameRow) {
  struct Case {
    BoundaryTreatment boundary;
    double old_above, old_below;  // the boundary values the old-time part uses
  };
  for (const Case& c : {Case{BoundaryTreatment::soiltemp, 17.0, 19.0},
                        Case{BoundaryTreatment::textbook, 7.0, 13.0}}) {
    SCOPED_TRACE(c.boundary == BoundaryTreatment::soiltemp ? "soiltemp" : "textbook");
    clear_system();
    double T[3] = {7.0, 11.0, 13.0};
    const double Ta[3] = {17.0, nan, 19.0};
    const double step = 0.5;
    const double k = lambda / (dz * dz);
    const double c_ = Cv / step;

    advance_numerical_solution(T, Ta, 1, step, Cv, lambda, theta, c.boundary);

    const double filled = -(1 - theta) * k * c.old_above + (2 * (1 - theta) * k - c_) * 11.0 -
                          (1 - theta) * k * c.old_below;
    const double folded = filled - theta * k * 17.0 - theta * k * 19.0;
    EXPECT_NEAR(D[1], folded, 1e-12);
    EXPECT_NEAR(T[1], folded / (-2 * theta * k - c_), 1e-12);
    EXPECT_EQ(T[0], 17.0);
    EXPECT_EQ(T[2], 19.0);
  }
}

// The textbook order fills the rows with the old boundary values and folds in
// the new ones. Worked by hand for the run's first step, with the values at
// t = 0 (T[0] 21.555, T[1] 18.815, T[2] 17.360) and the new T[0] 23.216:
// D[1] = −0.9·21.555 − 1.2·18.815 − 0.9·17.360 − 2.1·23.216 = −106.35,
// where soiltemp's order (new T[0] in both parts) gives −107.85.
TEST(ImplicitStep, TextbookBoundaryUsesOldValuesInTheOldTimePart) {
  set_time(0.0);
  std::vector<double> start(N + 2), Ta(N + 2);
  get_analytical_solution(start.data(), N + 1);
  set_time(dt);
  get_analytical_solution(Ta.data(), N + 1);
  EXPECT_NEAR(start[0], 21.555, 0.001);
  EXPECT_NEAR(Ta[0], 23.216, 0.001);

  std::vector<double> textbook = start;
  clear_system();
  advance_numerical_solution(textbook.data(), Ta.data(), N, dt, Cv, lambda, theta,
                             BoundaryTreatment::textbook);
  EXPECT_NEAR(D[1], -106.35, 0.01);
  const double k = lambda / (dz * dz);
  const double c = Cv / dt;
  EXPECT_NEAR(D[1],
              -(1 - theta) * k * start[0] + (2 * (1 - theta) * k - c) * start[1] -
                  (1 - theta) * k * start[2] - theta * k * Ta[0],
              1e-12);
  EXPECT_EQ(textbook[0], Ta[0]);
  EXPECT_EQ(textbook[N + 1], Ta[N + 1]);

  // soiltemp's order stays the default, to the last bit.
  std::vector<double> by_default = start;
  std::vector<double> soiltemp = start;
  clear_system();
  advance_numerical_solution(by_default.data(), Ta.data(), N, dt, Cv, lambda, theta);
  EXPECT_NEAR(D[1], -107.85, 0.01);
  clear_system();
  advance_numerical_solution(soiltemp.data(), Ta.data(), N, dt, Cv, lambda, theta,
                             BoundaryTreatment::soiltemp);
  EXPECT_EQ(by_default, soiltemp);
  EXPECT_NE(textbook[1], soiltemp[1]);
}

// Over three days the scheme follows the closed form closely at every node
// that is handed over.
TEST(ImplicitStep, WholeRunStaysCloseToTheClosedForm) {
  const ModelStateGuard guard;
  double largest = 0;
  const int steps = run_default_case([&](const DefaultStep& s) {
    for (int i = 1; i <= s.N - 1; ++i) {
      largest = std::max(largest, std::abs(s.T[i] - s.Ta[i]));
    }
  });
  EXPECT_EQ(steps, 128);
  EXPECT_NEAR(largest, 0.45, 0.03);
}

// For one deep uniform soil and the daily wave alone, the periodic state is
// the model's own closed form, to the bit, at every node and time.
TEST(ClosedForm, IsTheModelsPeriodicStateOfOneDeepSoilToTheBit) {
  using namespace run_constants;
  const ModelStateGuard guard;
  LayeredColumn c;
  c.layers = {{0, Cv, lambda, "reference"}};
  c.bottom_cm = Zmax;
  const PeriodicState state = periodic_state(c, Surface{});
  zd = damping_depth(thermal_diffusivity(lambda, Cv), omega);
  std::vector<double> v(17);
  for (const double time : {0.0, 17.0 / 30, 11.9, 72.5333}) {
    t = time;
    get_analytical_solution(v.data(), 16);
    for (int i = 0; i <= 16; ++i) {
      EXPECT_EQ(periodic_temperature(state, (i - 0.5) * standard_dz, time), v[i]) << i;
    }
  }
}

// On soiltemp's own case the column makes the same arithmetic as soiltemp's
// step: every value of every step of the run equal to the bit, in both
// boundary orders.
TEST(ImplicitStep, IsTheModelsColumnStepOnAUniformColumnToTheBit) {
  const ModelStateGuard guard;
  using namespace run_constants;
  const Column col = uniform_column(15, standard_dz, Cv, lambda);
  StepWorkspace workspace;
  for (const auto boundary : {BoundaryTreatment::soiltemp, BoundaryTreatment::textbook}) {
    zd = damping_depth(thermal_diffusivity(lambda, Cv), omega);
    t = 0.0;
    std::vector<double> own(17), Ta(17);
    get_analytical_solution(own.data(), 16);
    std::vector<double> mine = own;
    for (int step = 1; step <= 128; ++step) {
      t = t + dt;
      get_analytical_solution(Ta.data(), 16);
      advance_numerical_solution(own.data(), Ta.data(), 15, dt, Cv, lambda, theta, boundary);
      advance_column(col, workspace, mine.data(), Ta[0], {BottomKind::given, Ta[16]}, dt, theta,
                     boundary);
      ASSERT_EQ(mine, own) << "step " << step;
    }
  }
}

}  // namespace
