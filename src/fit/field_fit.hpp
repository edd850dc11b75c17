// Every estimate of a record side by side: the harmonics at each sensor,
// the three formulas between neighbouring sensors and the numerical fit, in
// each window and over the whole period, the straight-line baseline, and the
// whole-period model run over a test period.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "field/period.hpp"
#include "fit/column_run.hpp"
#include "fit/numerical_fit.hpp"
#include "fit/windows.hpp"

struct FitRequest {
  WindowKind window = WindowKind::day;
  FitSettings settings;
  double max_gap_h = 6;
  std::optional<double> capacity;  // J/(cm³·K), for λ = κ·C
};

// A row of harmonics.csv; lag_h is NaN where the top sensor has no harmonic.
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
};

// A pair of sensors whose whole-period amplitude and phase estimates differ
// by more than 30 % of the smaller.
struct ConductionMismatch {
  double upper_cm = 0;
  double lower_cm = 0;
  double amplitude_kappa = 0;
  double phase_kappa = 0;
};

// The model over one period: its data, what it predicted and its scores.
struct PeriodRun {
  ColumnData data;
  ColumnCapture capture;
  ColumnScores scores;
};

struct FieldFit {
  bool dated = false;
  double interval_h = 0;
  std::vector<HarmonicRow> harmonics;
  std::vector<EstimateRow> estimates;
  std::vector<ConductionMismatch> mismatches;
  WholeFit whole;
  PeriodRun fit;
  std::optional<PeriodRun> test;
  std::size_t windows = 0;         // windows of the chosen kind
  std::size_t windows_fitted = 0;  // of them, with a numerical estimate
};

// The median over the whole period's pairs of one field (kappa, velocity)
// of method's estimates; NaN when there are none.
double whole_period_median(const std::vector<EstimateRow>& rows, const std::string& method,
                           double EstimateRow::*field);

// Fits the chosen period (and runs the test period, when given) as asked.
FieldFit fit_field(const FieldPeriod& period, const std::optional<FieldPeriod>& test,
                   const FitRequest& request);
