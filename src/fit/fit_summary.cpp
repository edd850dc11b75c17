// The console text of soillab fit: what was read and what came out.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "field/times.hpp"
#include "fit/fit_tables.hpp"
#include "text/numbers.hpp"
#include "text/width.hpp"

namespace {

std::string depth_text(double depth_cm) {
  return short_number(depth_cm) + " cm";
}

std::string console_time(double hours, bool dated) {
  return dated ? iso_time(hours) : short_number(hours) + " h";
}

std::string table_number(double value, int decimals) {
  return std::isfinite(value) ? fixed_number(value, decimals) : std::string("-");
}

std::size_t missing_count(const Sensor& sensor) {
  return static_cast<std::size_t>(std::count_if(sensor.values.begin(), sensor.values.end(),
                                                [](double v) { return std::isnan(v); }));
}

std::string sensors_line(const FieldPeriod& period) {
  const Record& record = period.record;
  std::string text = "sensors: ";
  for (std::size_t k = 0; k < record.sensors.size(); ++k) {
    text += (k == 0 ? "" : ", ") + depth_text(record.sensors[k].depth_cm);
    if (k == period.top) text += " (top)";
    if (k == period.bottom) text += " (bottom)";
  }
  for (const auto& name : period.unused) text += "; " + name + " left out: no data in the period";
  return text + "\n";
}

std::string missing_line(const Record& record) {
  std::string text;
  for (const auto& sensor : record.sensors) {
    if (const std::size_t n = missing_count(sensor); n > 0) {
      text += (text.empty() ? "" : ", ") + depth_text(sensor.depth_cm) + " " + std::to_string(n);
    }
  }
  return "missing values: " + (text.empty() ? std::string("none") : text) + "\n";
}

}  // namespace

std::string record_summary(const FieldPeriod& period, const FieldFit& fit) {
  const Record& record = period.record;
  std::string text = "read: " + std::to_string(record.files.size()) +
                     (record.files.size() == 1 ? " file" : " files") + " (" + record.layout +
                     " layout)\n";
  if (!record.station.empty()) text += "station: " + record.station + "\n";
  if (record.dated) {
    text += "clock: " +
            (record.clock.empty() ? std::string("not stated in the files (--utc-offset states it)")
                                  : record.clock + " (the times shown and written are on it)") +
            "\n";
  }
  text += "period: " + console_time(record.times_h.front(), record.dated) + " to " +
          console_time(record.times_h.back(), record.dated) + ", " + std::to_string(record.size()) +
          " samples every " + short_number(fit.interval_h) + " h\n";
  text += sensors_line(period) + missing_line(record);
  const std::size_t segments = fit.fit.data.segments.size();
  text += "boundary series: " + std::to_string(segments) +
          (segments == 1 ? " stretch" : " stretches") +
          (segments > 1 ? " (the model restarts after each gap longer than --max-gap)" : "") + "\n";
  return text;
}

namespace {

// The whole period's formula estimates, one line per pair of neighbours.
std::string formula_table(const FieldFit& fit, const FitRequest& request) {
  const bool lambda = request.capacity.has_value();
  std::string text = "whole period, between neighbouring sensors (κ in cm²/h, v in cm/h" +
                     std::string(lambda ? ", λ = κ·C in J/(cm·h·K)" : "") + "):\n";
  text += "  " + pad_right("pair", 14) + pad_left("amplitude", 10) + pad_left("phase", 10) +
          pad_left("ampl-phase", 12) + pad_left("v", 9) + (lambda ? pad_left("λ phase", 10) : "") +
          "\n";
  const auto value = [&](double upper, const std::string& method, double EstimateRow::*field) {
    for (const auto& row : fit.estimates) {
      if (row.window == "all" && row.method == method && row.upper_cm == upper) return row.*field;
    }
    return std::nan("");
  };
  for (const auto& row : fit.estimates) {
    if (row.window != "all" || row.method != "phase") continue;
    const double u = row.upper_cm;
    text += "  " + pad_right(short_number(u) + "–" + short_number(row.lower_cm) + " cm", 14) +
            pad_left(table_number(value(u, "amplitude", &EstimateRow::kappa), 3), 10) +
            pad_left(table_number(row.kappa, 3), 10) +
            pad_left(table_number(value(u, "amplitude-phase", &EstimateRow::kappa), 3), 12) +
            pad_left(table_number(value(u, "amplitude-phase", &EstimateRow::velocity), 4), 9) +
            (lambda ? pad_left(table_number(row.conductivity, 2), 10) : "") + "\n";
  }
  return text;
}

std::string numerical_text(const FieldFit& fit, const FitRequest& request) {
  const NumericalFit& best = fit.whole.fit;
  if (!best.found) {
    return "numerical: not fitted: no sensor between the top and bottom sensors has data to "
           "predict\n";
  }
  const ColumnData& data = fit.fit.data;
  std::string text = "numerical (" + short_number(data.top_cm) + "–" +
                     short_number(data.bottom_cm) +
                     " cm): κ = " + short_number(best.transport.kappa, 4) + " cm²/h";
  if (request.settings.advection)
    text += ", v = " + short_number(best.transport.velocity, 3) + " cm/h";
  if (request.capacity)
    text += ", λ = " + short_number(best.transport.kappa * *request.capacity, 4) + " J/(cm·h·K)";
  text += ", rmse " + short_number(best.rmse, 3) + " °C at the sensors in between\n";
  const double dz = (data.bottom_cm - data.top_cm) / (best.grid.N + 1);
  text += "  grid: N = " + std::to_string(best.grid.N) + " nodes (dz = " + short_number(dz, 3) +
          " cm), steps of at most " + short_number(best.grid.dt_h, 3) +
          " h, θ = " + short_number(request.settings.theta) + "; halving both moved κ by " +
          (std::isfinite(fit.whole.grid_change)
               ? short_number(100 * fit.whole.grid_change, 2) + " %"
               : std::string("(not tried: the finer grid would take too long)")) +
          (fit.whole.grid_settled ? "" : " (more than 0.5 %: a finer grid would take too long)") +
          "; " + std::to_string(best.evaluations) + " model runs\n";
  text += "  windows: " + std::to_string(fit.windows_fitted) + " of " +
          std::to_string(fit.windows) + " " + window_name(request.window) +
          " windows fitted (the others hold too few samples)\n";
  return text;
}

void add_error_rows(std::string& text, const char* label, const PeriodRun& run) {
  for (std::size_t k = 0; k < run.data.depths_cm.size(); ++k) {
    text += "  " + pad_right(label, 8) + pad_left(depth_text(run.data.depths_cm[k]), 9) +
            pad_left(table_number(run.scores.model_rmse(k), 3), 9) +
            pad_left(table_number(run.scores.line_rmse(k), 3), 15) + "\n";
  }
}

std::string error_table(const FieldFit& fit) {
  if (!fit.whole.fit.found) return {};
  std::string text = "error at the sensors in between (rmse, °C):\n  " + pad_right("period", 8) +
                     pad_left("depth", 9) + pad_left("model", 9) + pad_left("interpolation", 15) +
                     "\n";
  add_error_rows(text, "fit", fit.fit);
  if (fit.test) add_error_rows(text, "test", *fit.test);
  return text;
}

std::string conduction_note(const FieldFit& fit) {
  std::string text;
  for (const auto& m : fit.mismatches) {
    text += "note: between " + short_number(m.upper_cm) + " and " + depth_text(m.lower_cm) +
            " the amplitude (κ = " + short_number(m.amplitude_kappa, 3) +
            ") and phase (κ = " + short_number(m.phase_kappa, 3) +
            ") estimates differ by more than 30 %: pure conduction does not describe these "
            "sensors. The usual causes: sensor depths off by a centimetre or two, layers of "
            "different soil, water moving.\n";
  }
  return text;
}

}  // namespace

std::string fit_summary(const FieldFit& fit, const FitRequest& request) {
  std::string text = "wave: period " + short_number(request.settings.period_h) + " h (ω = " +
                     short_number(2 * std::numbers::pi / request.settings.period_h, 4) + " /h)\n";
  return text + formula_table(fit, request) + numerical_text(fit, request) + error_table(fit) +
         conduction_note(fit);
}
