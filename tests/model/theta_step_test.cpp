#include "model/theta_step.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using ColumnStep = ::testing::Test;

// Two soils: conductivity upper above the face at node `face` + 1/2, lower below.
Column layered_column(int N, double dz, int face, double upper, double lower) {
  Column col = uniform_column(N, dz, 1.0, upper);
  for (int i = 0; i <= N; ++i) {
    const double above = i <= face ? upper : lower;
    const double below = i + 1 <= face ? upper : lower;
    col.conductance[i] = face_conductance(above, below, dz);
  }
  return col;
}

// Runs steps of dt with constant boundary values until nothing moves.
void settle(const Column& col, std::vector<double>& T, double top, StepBottom bottom) {
  StepWorkspace workspace;
  for (int step = 0; step < 20000; ++step) {
    advance_column(col, workspace, T.data(), top, bottom, 1.0, 1.0);
  }
}

// Steady heat flow through two soils in series: the same flux through every
// face, so each face's drop is the flux times its resistance dz²/λ, and the
// profile bends at the layer face as the conductivities say.
TEST_F(ColumnStep, LayersCarryOneFluxInTheSteadyState) {
  const int N = 10;
  const double dz = 1.0;
  const Column col = layered_column(N, dz, 4, 2.0, 8.0);
  std::vector<double> T(N + 2, 0.0);
  settle(col, T, 30.0, {BottomKind::given, 10.0});
  double resistance = 0;
  for (int i = 0; i <= N; ++i) resistance += 1 / col.conductance[i];
  const double flux = (30.0 - 10.0) / resistance;
  double expected = 30.0;
  for (int i = 0; i <= N; ++i) {
    EXPECT_NEAR(T[i], expected, 1e-9) << "node " << i;
    expected -= flux / col.conductance[i];
  }
  // A face between the two soils: half a cell of each in series.
  EXPECT_DOUBLE_EQ(col.conductance[4], 2 * 2.0 * 8.0 / (2.0 + 8.0));
}

// The two other bottoms: closed to heat, the column takes the top's
// temperature and the node below mirrors the last; held at 14 °C on its
// face, the steady profile runs straight from the top to 14 °C there.
TEST_F(ColumnStep, NoFluxAndFixedFaceBottoms) {
  const int N = 8;
  const Column col = uniform_column(N, 2.0, 1.7, 12.0);
  std::vector<double> closed(N + 2, 5.0);
  settle(col, closed, 20.0, {BottomKind::no_flux, 0.0});
  for (int i = 0; i <= N + 1; ++i) EXPECT_NEAR(closed[i], 20.0, 1e-9) << i;
  EXPECT_EQ(closed[N + 1], closed[N]);

  std::vector<double> held(N + 2, 5.0);
  settle(col, held, 20.0, {BottomKind::fixed, 14.0});
  EXPECT_NEAR((held[N] + held[N + 1]) / 2, 14.0, 1e-12);
  // Node 0 at −dz/2, the face at N·dz: a straight line between them.
  for (int i = 0; i <= N + 1; ++i) {
    const double z = (i - 0.5) * 2.0;
    EXPECT_NEAR(held[i], 20.0 + (14.0 - 20.0) * (z + 1.0) / (N * 2.0 + 1.0), 1e-9) << i;
  }
}

// Water moving down: the steady state of κ·T'' − v·T' = 0 on the grid has
// differences that grow by (g + a)/(g − a) from node to node, a = C·v/(2dz).
TEST_F(ColumnStep, AdvectionSteadyStateGrowsByTheDiscreteRatio) {
  const int N = 12;
  Column col = uniform_column(N, 1.0, 2.0, 4.0);
  col.velocity = 0.5;
  std::vector<double> T(N + 2, 0.0);
  settle(col, T, 0.0, {BottomKind::given, 1.0});
  const double g = col.conductance[0];
  const double a = 2.0 * 0.5 / 2.0;
  for (int i = 1; i <= N; ++i) {
    EXPECT_NEAR((T[i + 1] - T[i]) / (T[i] - T[i - 1]), (g + a) / (g - a), 1e-9) << i;
  }
}

}  // namespace
