/*
 * Turns a finished fit into four CSV texts, returned as strings without touching the disk.
 * Harmonics and estimates pass through a common ordering of pointers to their rows, while errors
 * and series are written period by period, the fit before the test. Numbers that may be absent go
 * through one helper that leaves the cell empty. No text is quoted, so window names, methods and
 * flag words must not contain commas.
 */
#include "fit/fit_tables.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "field/times.hpp"
#include "text/numbers.hpp"
#include "text/width.hpp"

namespace {

// A data file's number, empty where it does not apply.
std::string cell(double value) {
  return std::isfinite(value) ? exact_number(value) : std::string();
}

// The result ends with a comma, so callers append their next cell directly.
std::string window_cells(const FieldFit& fit, const std::string& name, double start, double end) {
  return name + "," + record_time(start, fit.dated, fit.utc_offset_min) + "," +
         record_time(end, fit.dated, fit.utc_offset_min) + ",";
}

// The windows in time order, the whole period last, each window's rows kept together.
template <typename Row>
std::vector<const Row*> in_window_order(const std::vector<Row>& rows) {
  // The pointers refer into the caller's vector, which must outlive the result and stay unchanged.
  std::vector<const Row*> ordered;
  ordered.reserve(rows.size());
  for (const auto& row : rows) ordered.push_back(&row);
  std::stable_sort(ordered.begin(), ordered.end(), [](const Row* a, const Row* b) {
    const bool a_all = a->window == "all";
    const bool b_all = b->window == "all";
    // If just one row is the whole period, the other goes first. Two whole-period rows, or two
    // with equal starts, compare as equal, and the stable sort then keeps their original order.
    return a_all != b_all ? b_all : (!a_all && a->start_h < b->start_h);
  });
  return ordered;
}

}  // namespace

std::string harmonics_csv(const FieldFit& fit) {
  std::string out = "window,window_start,window_end,depth_cm,samples,mean_C,amplitude_C,lag_h\n";
  for (const HarmonicRow* row : in_window_order(fit.harmonics)) {
    out += window_cells(fit, row->window, row->start_h, row->end_h) + exact_number(row->depth_cm) +
           "," + std::to_string(row->samples) + "," + cell(row->mean_C) + "," +
           cell(row->amplitude_C) + "," + cell(row->lag_h) + "\n";
  }
  return out;
}

std::string estimates_csv(const FieldFit& fit) {
  std::string out =
      "window,window_start,window_end,method,upper_cm,lower_cm,diffusivity_cm2_h,velocity_cm_h,"
      "conductivity_J_cmhK,rmse_C,diffusivity_low_cm2_h,diffusivity_high_cm2_h,velocity_low_cm_h,"
      "velocity_high_cm_h,flags,samples,diffusivity_se_cm2_h,velocity_se_cm_h,quality_flags\n";
  for (const EstimateRow* row : in_window_order(fit.estimates)) {
    // The cells must follow the heading's order exactly; flags_text is written twice because two
    // columns carry it.
    out += window_cells(fit, row->window, row->start_h, row->end_h) + row->method + "," +
           exact_number(row->upper_cm) + "," + exact_number(row->lower_cm) + "," +
           cell(row->kappa) + "," + cell(row->velocity) + "," + cell(row->conductivity) + "," +
           cell(row->rmse_C) + "," + cell(row->kappa_range.low) + "," +
           cell(row->kappa_range.high) + "," + cell(row->velocity_range.low) + "," +
           cell(row->velocity_range.high) + "," + flags_text(row->flags) + "," +
           std::to_string(row->samples) + "," + cell(row->kappa_se) + "," + cell(row->velocity_se) +
           "," + flags_text(row->flags) + "\n";
  }
  return out;
}

namespace {

void add_rmse_rows(std::string& out, const char* period, const PeriodRun& run) {
  for (std::size_t k = 0; k < run.data.depths_cm.size(); ++k) {
    out += std::string(period) + "," + exact_number(run.data.depths_cm[k]) + "," +
           cell(run.scores.model_rmse(k)) + "," + cell(run.scores.line_rmse(k)) + "\n";
  }
}

// Goes time by time and then depth by depth, so the rows of one moment stand together.
void add_series_rows(std::string& out, const PeriodRun& run, const FieldFit& fit) {
  // Without captured model values there is nothing to index below, and the period gets no rows at
  // all, not even measured ones.
  if (run.capture.model.empty()) return;
  for (std::size_t i = 0; i < run.data.times_h.size(); ++i) {
    const std::string time = record_time(run.data.times_h[i], fit.dated, fit.utc_offset_min) + ",";
    for (std::size_t k = 0; k < run.data.depths_cm.size(); ++k) {
      const double measured = run.data.measured[k][i];
      const double model = run.capture.model[k][i];
      // A row is dropped only if both values are missing; with one of them present the other cell
      // stays empty.
      if (std::isnan(measured) && std::isnan(model)) continue;
      out += time + exact_number(run.data.depths_cm[k]) + "," + cell(measured) + "," + cell(model) +
             "\n";
    }
  }
}

}  // namespace

std::string rmse_csv(const FieldFit& fit) {
  std::string out = "period,depth_cm,model_rmse_C,interpolation_rmse_C\n";
  // The fit rows need a successful numerical fit, whereas the test rows depend only on a test run
  // being present.
  if (fit.whole.fit.found) add_rmse_rows(out, "fit", fit.fit);
  if (fit.test) add_rmse_rows(out, "test", *fit.test);
  return out;
}

std::string series_csv(const FieldFit& fit) {
  std::string out = "time,depth_cm,measured_C,model_C\n";
  if (fit.whole.fit.found) add_series_rows(out, fit.fit, fit);
  if (fit.test) add_series_rows(out, *fit.test, fit);
  return out;
}
