// The estimators on records whose answer is known exactly: the periodic
// state of conduction with water moving, T = mean + A·exp(−a·z)·cos(ω·t −
// b·z) with κ·k² + v·k = iω for k = a + ib, sampled hourly; and a record made
// by a finer run of the lab's column under an irregular surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <random>

#include "fit/field_fit.hpp"
#include "model/theta_step.hpp"
#include "model/waves.hpp"
#include "synthetic/synthetic_record.hpp"

namespace {

using FieldFitTest = ::testing::Test;

// The exact periodic record of κ and v at depths, hourly for days.
FieldPeriod periodic_record(double kappa, double velocity, double period_h, double days,
                            const std::vector<double>& depths) {
  RecordRecipe recipe;
  recipe.kappa = kappa;
  recipe.velocity = velocity;
  recipe.period_h = period_h;
  recipe.days = days;
  recipe.depths_cm = depths;
  return synthetic_record(recipe);
}

// The whole period's estimate of method between upper and lower.
const EstimateRow* whole_estimate(const FieldFit& fit, const std::string& method, double upper) {
  for (const auto& row : fit.estimates) {
    if (row.window == "all" && row.method == method && row.upper_cm == upper) return &row;
  }
  return nullptr;
}

FitRequest request_for(double period_h, bool advection) {
  FitRequest request;
  request.settings.period_h = period_h;
  request.settings.advection = advection;
  request.window = WindowKind::week;
  return request;
}

// Every formula to 0.5 % on every pair, and the numerical fit to 2 %.
TEST_F(FieldFitTest, EveryMethodGivesBackTheRecordsDiffusivity) {
  struct Case {
    double kappa;
    double velocity;
    double period_h;
    double days;
    bool note;  // the formulas part by more than 30 %: water moving fast
  };
  const Case cases[] = {
      {7.06, 0.0, 24, 8, false},     {2.5, 0.0, 24, 8, false}, {20.0, 0.0, 24, 8, false},
      {25.0, 0.0, 8766, 730, false}, {4.0, 0.5, 24, 8, true},  {9.0, -0.8, 24, 8, true},
      {4.0, 0.15, 24, 8, false},
  };
  const std::vector<double> depths = {5, 10, 20, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE("kappa " + std::to_string(c.kappa) + ", v " + std::to_string(c.velocity) +
                 ", period " + std::to_string(c.period_h));
    const FieldPeriod period = periodic_record(c.kappa, c.velocity, c.period_h, c.days, depths);
    const bool moving = c.velocity != 0;
    const FieldFit fit = fit_field(period, std::nullopt, request_for(c.period_h, moving));
    for (std::size_t k = 0; k + 1 < depths.size(); ++k) {
      const auto* both = whole_estimate(fit, "amplitude-phase", depths[k]);
      ASSERT_NE(both, nullptr);
      EXPECT_NEAR(both->kappa, c.kappa, 0.005 * c.kappa);
      EXPECT_NEAR(both->velocity, c.velocity, 0.005 * std::fabs(c.velocity) + 1e-6);
      // Water moving faster than a soil sustains for a whole period.
      EXPECT_EQ(has_flag(both->flags, Flag::implausible),
                std::fabs(c.velocity) > plausible_velocity);
      if (!moving) {
        EXPECT_NEAR(whole_estimate(fit, "amplitude", depths[k])->kappa, c.kappa, 0.005 * c.kappa);
        EXPECT_NEAR(whole_estimate(fit, "phase", depths[k])->kappa, c.kappa, 0.005 * c.kappa);
      }
    }
    EXPECT_EQ(fit.mismatches.empty(), !c.note);
    ASSERT_TRUE(fit.whole.fit.found);
    EXPECT_NEAR(fit.whole.fit.transport.kappa, c.kappa, 0.02 * c.kappa);
    if (moving) {
      // κ and v trade against each other: v is looser, and the grid may hit
      // the node limit before halving moves κ by under 0.5 %.
      EXPECT_NEAR(fit.whole.fit.transport.velocity, c.velocity, 0.1 * std::fabs(c.velocity));
    } else {
      EXPECT_TRUE(fit.whole.grid_settled);
      EXPECT_LT(fit.whole.grid_change, 0.005);
    }
  }
}

// Hourly samples of the exact record: the model driven between them gives
// back v without the bias a straight line between samples gives (+0.017
// cm/h at κ 6, v 0.1).
TEST_F(FieldFitTest, HourlySamplingDoesNotBiasTheVelocity) {
  const FieldPeriod period = periodic_record(6.0, 0.1, 24, 10, {2, 5, 10, 20});
  const FieldFit fit = fit_field(period, std::nullopt, request_for(24, true));
  ASSERT_TRUE(fit.whole.fit.found);
  EXPECT_NEAR(fit.whole.fit.transport.velocity, 0.1, 0.005);
  EXPECT_NEAR(fit.whole.fit.transport.kappa, 6.0, 0.01 * 6.0);
}

// The record of a finer column (dz = 0.5 cm, one-minute steps) under a
// surface that swings irregularly from day to day, read at 2, 5, 10 and
// 20 cm every hour: the fit finds the finer column's κ to 2 %, and predicts
// the sensors in between far better than the straight line.
TEST_F(FieldFitTest, NumericalFitFindsTheKappaOfAFinerModel) {
  const double kappa = 6.0;
  const double dz = 0.5;
  const int N = 99;  // nodes 0 … 100: 0 to 50 cm
  const Column col = uniform_column(N, dz, 1.0, kappa);
  StepWorkspace workspace;
  std::vector<double> T(N + 2, 15.0);
  std::mt19937 random(13);
  std::normal_distribution<double> weather(0.0, 1.5);
  const double omega = angular_frequency(24);
  double swing = 8;
  FieldPeriod period;
  const std::vector<int> sensor_nodes = {4, 10, 20, 40};
  for (const int node : sensor_nodes) period.record.sensors.push_back({"T", node * dz, {}});
  const int steps_per_hour = 60;
  for (int hour = 0; hour < 24 * 16; ++hour) {
    if (hour % 24 == 0) swing = 4 + 6 * std::uniform_real_distribution<double>(0, 1)(random);
    const double noise = weather(random);
    for (int s = 1; s <= steps_per_hour; ++s) {
      const double t = hour + static_cast<double>(s) / steps_per_hour;
      const double surface = 15 + swing * std::sin(omega * t) + noise * s / steps_per_hour;
      advance_column(col, workspace, T.data(), surface, {BottomKind::given, 15.0},
                     1.0 / steps_per_hour, 0.5, BoundaryTreatment::textbook);
    }
    if (hour < 24 * 6) continue;  // the finer run's own spin-up
    period.record.times_h.push_back(hour + 1);
    for (std::size_t k = 0; k < sensor_nodes.size(); ++k) {
      period.record.sensors[k].values.push_back(T[static_cast<std::size_t>(sensor_nodes[k])]);
    }
  }
  period.bottom = sensor_nodes.size() - 1;
  const FieldFit fit = fit_field(period, std::nullopt, request_for(24, false));
  ASSERT_TRUE(fit.whole.fit.found);
  EXPECT_NEAR(fit.whole.fit.transport.kappa, kappa, 0.02 * kappa);
  for (std::size_t k = 0; k < fit.fit.data.depths_cm.size(); ++k) {
    EXPECT_LT(fit.fit.scores.model_rmse(k), 0.2 * fit.fit.scores.line_rmse(k));
  }
}

// A deep column of a slow soil (a station's winter): its grid starts past a
// hundred nodes and is refined until halving it moves κ by under 0.5 %.
TEST_F(FieldFitTest, DeepColumnRefinesPastAHundredNodes) {
  const FieldPeriod period = periodic_record(2.0, 0.0, 24, 8, {2, 10, 50, 100});
  FitRequest request = request_for(24, false);
  request.bottom_given = true;  // as --bottom 100: past the wave's reach on purpose
  const FieldFit fit = fit_field(period, std::nullopt, request);
  ASSERT_TRUE(fit.whole.fit.found);
  EXPECT_GT(fit.whole.fit.grid.N, 100);
  EXPECT_TRUE(fit.whole.grid_settled);
  EXPECT_LT(fit.whole.grid_change, 0.005);
  EXPECT_NEAR(fit.whole.fit.transport.kappa, 2.0, 0.02 * 2.0);
}

std::size_t count_rows(const FieldFit& fit, const std::string& window) {
  return static_cast<std::size_t>(
      std::count_if(fit.estimates.begin(), fit.estimates.end(),
                    [&](const EstimateRow& r) { return r.window == window; }));
}

// Every window, method and pair has its row; where an estimate is not
// sound, its flags say why.
TEST_F(FieldFitTest, EveryRowSaysWhereItsEstimateIsNotSound) {
  struct Case {
    const char* what;
    FieldPeriod period;
    FitRequest request;
    const char* window;  // the rows to look at: this window's from this time on
    double from_h;
    double upper;  // of this pair (every formula)
    Flag flag;
    std::optional<bool> numbers;  // the rows still have κ
  };
  FieldPeriod deep = periodic_record(5.0, 0.0, 24, 8, {5, 10, 60, 80});
  std::mt19937 random(3);
  std::normal_distribution<double> noise(0.0, 0.05);
  for (auto& sensor : deep.record.sensors) {
    for (double& v : sensor.values) v += noise(random);
  }
  // The 20 cm sensor reading what the 10 cm one does: no fading, no lag.
  FieldPeriod echo = periodic_record(5.0, 0.0, 24, 8, {5, 10, 20, 30});
  echo.record.sensors[2].values = echo.record.sensors[1].values;
  // Under snow: a 5 cm daily swing of a few tenths, noise-free, so that only
  // the amplitude floor can flag it.
  RecordRecipe snow;
  snow.kappa = 3;
  snow.amplitude_C = 0.3;
  snow.days = 8;
  FitRequest yearly = request_for(8766, false);
  yearly.window = WindowKind::month;
  const Case cases[] = {
      {"a week window holding one day", periodic_record(7.06, 0, 24, 8, {5, 10, 20, 30}),
       request_for(24, false), "week", 168, 5, Flag::short_window, false},
      {"the yearly wave in month windows", periodic_record(7.06, 0, 8766, 60, {5, 10, 20, 30}),
       yearly, "month", 0, 5, Flag::short_window, std::nullopt},
      {"a soil no soil is", periodic_record(300, 0, 24, 8, {5, 10, 20, 30}), request_for(24, false),
       "all", 0, 5, Flag::implausible, true},
      {"a deep pair below the noise", deep, request_for(24, false), "all", 0, 60, Flag::low_signal,
       std::nullopt},
      {"a swing under the sensors' floor", synthetic_record(snow), request_for(24, false), "all", 0,
       5, Flag::low_signal, true},
      {"a wave that neither fades nor lags", echo, request_for(24, false), "all", 0, 10,
       Flag::not_downward, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FieldFit fit = fit_field(c.period, std::nullopt, c.request);
    const std::size_t pairs = c.period.record.sensors.size() - 1;
    EXPECT_EQ(count_rows(fit, "all"), 3 * pairs + 1);
    EXPECT_EQ(fit.estimates.size(), (fit.windows + 1) * (3 * pairs + 1));
    std::size_t flagged = 0;
    for (const auto& row : fit.estimates) {
      if (row.window != c.window || row.start_h < c.from_h || row.upper_cm != c.upper ||
          row.method == "numerical") {
        continue;
      }
      EXPECT_TRUE(has_flag(row.flags, c.flag)) << row.method << " " << flags_text(row.flags);
      if (c.numbers) {
        EXPECT_EQ(std::isfinite(row.kappa), *c.numbers) << row.method;
      }
      ++flagged;
    }
    EXPECT_GT(flagged, 0u);
  }
}

// A search that stops at the edge of its range says so; one with room does not.
TEST_F(FieldFitTest, ASearchAtTheEdgeOfItsRangeSaysSo) {
  const FieldPeriod period = periodic_record(7.06, 0.0, 24, 4, {5, 10, 20});
  const FitSettings settings;
  const ColumnData data = column_data(period, 6);
  const auto pieces = segment_pieces(data, settings.spin_up_h);
  const ColumnGrid grid = starting_grid(data, 7.06, settings);
  const NumericalFit cramped = fit_on_grid(data, grid, pieces, settings, {20.0, 0.0}, 1.5);
  EXPECT_TRUE(cramped.at_bound);
  EXPECT_NEAR(cramped.transport.kappa, 20.0 / 1.5, 1e-3);
  const NumericalFit roomy = fit_on_grid(data, grid, pieces, settings, {20.0, 0.0}, 10);
  EXPECT_FALSE(roomy.at_bound);
  EXPECT_TRUE(roomy.converged);
}

// A week held at the freezing point at the top two sensors: its windows are
// flagged frozen; the whole period leaves it out (and its κ stays the
// soil's) or, kept, is flagged.
TEST_F(FieldFitTest, FrozenWeeksAreFlaggedAndLeftOut) {
  FieldPeriod period = periodic_record(5.0, 0.0, 24, 21, {2, 5, 10, 20});
  for (std::size_t k = 0; k < 2; ++k) {
    for (std::size_t i = std::size_t{8} * 24; i < std::size_t{14} * 24; ++i) {
      period.record.sensors[k].values[i] = 0.0;
    }
  }
  FitRequest request = request_for(24, false);
  request.window = WindowKind::day;
  const FieldFit fit = fit_field(period, std::nullopt, request);
  EXPECT_EQ(fit.frozen.readings, 2u * 6 * 24);
  EXPECT_EQ(fit.frozen.stretches, 1u);
  EXPECT_DOUBLE_EQ(fit.frozen.hours_left_out, 6 * 24 + 2 * 12);  // 12 h either side
  for (const auto& row : fit.estimates) {
    // Every estimate that uses the 2 or 5 cm sensor in those days.
    const bool cold = row.start_h >= 8 * 24 && row.start_h < 14 * 24 && row.upper_cm <= 5;
    if (row.window == "day") {
      EXPECT_EQ(has_flag(row.flags, Flag::frozen), cold) << row.method << " " << row.start_h;
    } else {
      EXPECT_FALSE(has_flag(row.flags, Flag::frozen)) << row.method;
    }
  }
  EXPECT_NEAR(fit.whole.fit.transport.kappa, 5.0, 0.02 * 5.0);
  EXPECT_NEAR(whole_estimate(fit, "phase", 5)->kappa, 5.0, 0.01 * 5.0);

  request.frozen = FrozenMode::keep;
  const FieldFit kept = fit_field(period, std::nullopt, request);
  EXPECT_EQ(kept.frozen.hours_left_out, 0);
  EXPECT_TRUE(has_flag(whole_estimate(kept, "phase", 2)->flags, Flag::frozen));
  EXPECT_GT(std::fabs(kept.whole.fit.transport.kappa - 5.0), 0.05 * 5.0);
}

}  // namespace
