// Every estimate of a record side by side: the harmonics at each sensor,
// the three formulas between neighbouring sensors and the numerical fit, in
// each window and over the whole period, the straight-line baseline, and the
// whole-period model run over a test period.
#pragma once

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field/period.hpp"
#include "fit/column_run.hpp"
#include "fit/evidence.hpp"
#include "fit/numerical_fit.hpp"
#include "fit/windows.hpp"

struct FitRequest {
  WindowKind window = WindowKind::day;
  // The column's bottom as the period chose it (--bottom given), rather than
  // the deepest sensor the daily wave still reaches (column_reach).
  bool bottom_given = false;
  FitSettings settings;
  double max_gap_h = 6;
  std::optional<double> capacity;  // J/(cm³·K), for λ = κ·C
  // Readings at or below this (°C) are frozen ground: their windows are
  // flagged, and with exclude the whole-period estimates leave them out.
  double frozen_below_C = 0.5;
  FrozenMode frozen = FrozenMode::exclude;
  // The soil's water (--water), which the model freezes with its latent
  // heat, measured in degrees by capacity; none: conduction alone.
  Water water;
  // Values the data checks flagged but kept (--qc flag): [sensor][sample]
  // of the period's record; empty when none.
  std::vector<std::vector<bool>> suspect;
};

// A row of harmonics.csv; lag_h is NaN where the top sensor has no harmonic
// or the wave does not travel down between the top and this sensor.
struct HarmonicRow {
  std::string window;
  double start_h = 0;
  double end_h = 0;
  double depth_cm = 0;
  std::size_t samples = 0;
  double mean_C = 0;
  double amplitude_C = 0;
  double lag_h = 0;
};

// A row of estimates.csv; NaN where a value does not apply.
struct EstimateRow {
  std::string window;
  double start_h = 0;
  double end_h = 0;
  std::string method;  // amplitude, phase, amplitude-phase or numerical
  double upper_cm = 0;
  double lower_cm = 0;
  double kappa = 0;
  double velocity = 0;
  double conductivity = 0;
  double rmse_C = 0;
  Interval kappa_range;  // 95 %
  Interval velocity_range;
  Flags flags = 0;  // none: sound
  // The times the estimate stands on (each pair's sensors both read), and
  // the standard errors its intervals stand for (without the numerical
  // fit's grid error, a bound rather than a scatter); NaN where unknown.
  std::size_t samples = 0;
  double kappa_se = std::numeric_limits<double>::quiet_NaN();
  double velocity_se = std::numeric_limits<double>::quiet_NaN();
};

// A pair of sensors whose whole-period amplitude and phase estimates differ
// by more than 30 % of the smaller. (A pair whose wave does not fade has
// neither: it is not-downward.)
struct ConductionMismatch {
  double upper_cm = 0;
  double lower_cm = 0;
  double amplitude_kappa = 0;
  double phase_kappa = 0;
};

// The frozen readings of the period and what was left out for them.
struct FrozenGround {
  std::size_t readings = 0;          // values at or below the threshold
  std::vector<double> depths_cm;     // the sensors that read them
  std::size_t samples_left_out = 0;  // times left out of the whole-period estimates
  double hours_left_out = 0;
  std::size_t stretches = 0;  // of times left out, each restarting the model
  std::vector<std::pair<double, double>> left_out_h;  // each stretch's first and last time
};

// The model over one period: its data, what it predicted and its scores.
struct PeriodRun {
  ColumnData data;
  ColumnCapture capture;
  ColumnScores scores;
};

struct FieldFit {
  bool dated = false;
  std::optional<int> utc_offset_min;  // the record's clock, when known
  double interval_h = 0;
  std::vector<HarmonicRow> harmonics;
  std::vector<EstimateRow> estimates;
  std::vector<ConductionMismatch> mismatches;
  WholeFit whole;
  PeriodRun fit;
  std::optional<PeriodRun> test;
  std::size_t windows = 0;         // windows of the chosen kind
  std::size_t windows_fitted = 0;  // of them, with a numerical estimate
  FrozenGround frozen;
  // The whole period's damping depth of the daily wave (NaN without an
  // estimate), and the sensors more than three of it below the top sensor.
  double damping_depth_cm = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> deep_sensors_cm;
  // The sensors below the column's bottom, left out of the numerical fit
  // because the daily wave does not reach them (column_reach); empty when
  // the column reaches the period's bottom.
  std::vector<double> below_column_cm;
};

// The sensor the numerical column ends at by default: the deepest of the
// period's sensors (down to its bottom) within three damping depths of the
// top, where the daily wave is still 5 % of the top's, by the sound
// whole-period phase estimates in formulas; at least the second below the
// top, so that one sensor in between is scored. The period's bottom when
// no estimate is sound or the request gives the bottom.
std::size_t column_reach(const FieldPeriod& period, const std::vector<EstimateRow>& formulas,
                         double omega, const FitRequest& request);

// The median over the whole period's pairs of one field (kappa, velocity)
// of method's estimates; NaN when there are none.
double whole_period_median(const std::vector<EstimateRow>& rows, const std::string& method,
                           double EstimateRow::*field);

// Fits the chosen period (and runs the test period, when given) as asked.
FieldFit fit_field(const FieldPeriod& period, const std::optional<FieldPeriod>& test,
                   const FitRequest& request);
