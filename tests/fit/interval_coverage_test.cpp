// Whether the 95 % intervals hold what they claim: on many records of a
// known κ with sensor noise as loggers give it (0.1 °C, correlated from hour
// to hour), the interval of each method holds the true κ in about 95 % of
// them. The figures are printed; the test asserts a generous band.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>

#include "fit/field_fit.hpp"
#include "model/waves.hpp"

namespace {

constexpr double true_kappa = 6.0;
constexpr double noise_C = 0.1;
constexpr double noise_rho = 0.8;  // hour to hour

// Two weeks of the exact periodic record of true_kappa at depths, hourly,
// each sensor with its own AR(1) noise.
FieldPeriod noisy_record(const std::vector<double>& depths, std::mt19937& random) {
  const double omega = angular_frequency(24);
  const double k = std::sqrt(omega / (2 * true_kappa));
  std::normal_distribution<double> normal(0.0, noise_C * std::sqrt(1 - noise_rho * noise_rho));
  FieldPeriod period;
  for (int h = 0; h < 14 * 24; ++h) period.record.times_h.push_back(h);
  for (const double z : depths) {
    Sensor sensor{"T", z, {}};
    double noise = std::normal_distribution<double>(0.0, noise_C)(random);
    for (const double t : period.record.times_h) {
      noise = noise_rho * noise + normal(random);
      sensor.values.push_back(15 + 8 * std::exp(-k * z) * std::cos(omega * t - k * z) + noise);
    }
    period.record.sensors.push_back(sensor);
  }
  period.bottom = depths.size() - 1;
  return period;
}

bool holds(const Interval& range, double value) {
  return range.known() && range.low <= value && value <= range.high;
}

void expect_coverage(const std::string& method, int held, int records) {
  const double share = static_cast<double>(held) / records;
  std::cout << "coverage of the 95 % interval, " << method << ": " << held << " of " << records
            << " records (" << 100 * share << " %)\n";
  EXPECT_GE(share, 0.85) << method;
  EXPECT_LE(share, 0.99) << method;
}

TEST(IntervalCoverage, FormulaIntervalsHoldTheTrueKappa) {
  std::mt19937 random(2024);
  FitRequest request;
  request.window = WindowKind::month;
  const char* methods[] = {"amplitude", "phase", "amplitude-phase"};
  int held[3] = {0, 0, 0};
  const int records = 1500;
  for (int r = 0; r < records; ++r) {
    // Two sensors: the formulas alone, no column to fit.
    const FieldFit fit = fit_field(noisy_record({4, 10}, random), std::nullopt, request);
    for (const auto& row : fit.estimates) {
      for (int m = 0; m < 3; ++m) {
        if (row.window == "all" && row.method == methods[m]) {
          held[m] += holds(row.kappa_range, true_kappa) ? 1 : 0;
        }
      }
    }
  }
  for (int m = 0; m < 3; ++m) expect_coverage(methods[m], held[m], records);
}

TEST(IntervalCoverage, NumericalIntervalHoldsTheTrueKappa) {
  std::mt19937 random(2025);
  const std::vector<double> depths = {2, 6, 12};
  FitSettings settings;
  // One grid for every record: the whole period's rule finds it once.
  const WholeFit first =
      fit_whole_period(column_data(noisy_record(depths, random), 6), settings, true_kappa);
  int held = 0;
  const int records = 250;
  for (int r = 0; r < records; ++r) {
    const ColumnData data = column_data(noisy_record(depths, random), 6);
    const auto pieces = segment_pieces(data, settings.spin_up_h);
    NumericalFit fit = fit_on_grid(data, first.fit.grid, pieces, settings, {true_kappa, 0.0}, 3.0);
    add_interval(fit, data, pieces, settings, first.grid_change);
    held += holds(fit.kappa_range, true_kappa) ? 1 : 0;
  }
  expect_coverage("numerical", held, records);
}

}  // namespace
