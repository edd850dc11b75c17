// The whole period's grid rule: what halving the grid moves κ (and v) by,
// told by one Newton step on the halved grid, is what a full search there
// finds, to a small part of the 0.5 % the rule allows.
#include "fit/numerical_fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "fit/column_run.hpp"

namespace {

// The exact periodic record of κ and v at 5, 10, 20 and 30 cm, hourly.
FieldPeriod periodic_record(double kappa, double velocity, int days) {
  const double omega = 2 * std::numbers::pi / 24;
  const std::complex<double> k =
      (std::sqrt(std::complex<double>(velocity * velocity, 4 * omega * kappa)) - velocity) /
      (2 * kappa);
  FieldPeriod period;
  for (int h = 0; h < days * 24; ++h) period.record.times_h.push_back(h);
  for (const double z : {5.0, 10.0, 20.0, 30.0}) {
    Sensor sensor{"T", z, {}};
    for (const double t : period.record.times_h) {
      sensor.values.push_back(15 +
                              8 * std::exp(-k.real() * z) * std::cos(omega * t - k.imag() * z));
    }
    period.record.sensors.push_back(sensor);
  }
  period.bottom = period.record.sensors.size() - 1;
  return period;
}

TEST(GridRule, TheNewtonStepOnTheHalvedGridMatchesAFullSearchThere) {
  struct Case {
    double kappa;
    double velocity;
    bool advection;
  };
  for (const Case c : {Case{7.06, 0.0, false}, Case{2.5, 0.0, false}, Case{4.0, 0.15, true}}) {
    SCOPED_TRACE("kappa " + std::to_string(c.kappa) + ", v " + std::to_string(c.velocity));
    const ColumnData data = column_data(periodic_record(c.kappa, c.velocity, 8), 6);
    FitSettings settings;
    settings.advection = c.advection;
    const WholeFit whole = fit_whole_period(data, settings, c.kappa * 1.3);
    ASSERT_TRUE(whole.grid_settled);
    const Transport& at = whole.fit.transport;
    const NumericalFit fine =
        fit_on_grid(data, {2 * whole.fit.grid.N + 1, whole.fit.grid.dt_h / 2},
                    segment_pieces(data, settings.spin_up_h), settings, at, 1.2);
    const double searched = std::fabs(fine.transport.kappa - at.kappa) / at.kappa;
    EXPECT_NEAR(whole.grid_change, searched, 2e-4);
    if (c.advection) {
      EXPECT_NEAR(whole.velocity_change, std::fabs(fine.transport.velocity - at.velocity),
                  0.02 * std::fabs(c.velocity));
    }
  }
}

// Trial runs side by side give each run's scores and residuals as a run
// alone does, to the bit: the fit's numbers must not depend on which runs
// shared a pass.
TEST(RunsTogether, EachAsAlone) {
  const ColumnData data = column_data(periodic_record(5.0, 0.05, 3), 6);
  const ColumnGrid grid{20, 0.25};
  const auto pieces = segment_pieces(data, 24);
  const std::vector<ColumnParameters> runs{
      {4.0, 0.0, 0.5}, {5.0, 0.05, 0.5}, {6.0, -0.1, 0.5}, {5.5, 0.0, 1.0}, {7.0, 0.2, 0.5}};
  std::vector<ColumnCapture> captures(runs.size());
  std::vector<ColumnCapture*> to;
  for (ColumnCapture& c : captures) {
    c.residuals = true;
    to.push_back(&c);
  }
  const std::vector<ColumnScores> together = run_columns(data, grid, runs, pieces, to);
  ASSERT_EQ(runs.size(), together.size());
  for (std::size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE("run " + std::to_string(k));
    ColumnCapture capture;
    capture.residuals = true;
    const ColumnScores alone = run_column(data, grid, runs[k], pieces, &capture);
    EXPECT_EQ(alone.model_sum, together[k].model_sum);
    EXPECT_EQ(alone.count, together[k].count);
    ASSERT_EQ(capture.scored.size(), captures[k].scored.size());
    for (std::size_t e = 0; e < capture.scored.size(); ++e) {
      ASSERT_EQ(capture.scored[e].residual, captures[k].scored[e].residual) << "residual " << e;
    }
  }
}

}  // namespace
