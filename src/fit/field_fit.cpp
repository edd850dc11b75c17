#include "fit/field_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "fit/formulas.hpp"
#include "model/harmonics.hpp"

namespace {

constexpr double no_value = std::numeric_limits<double>::quiet_NaN();
// Amplitude and phase estimates further apart than this factor: pure
// conduction does not describe the pair.
constexpr double conduction_ratio = 1.3;

using Harmonics = std::vector<std::optional<Harmonic>>;

Harmonics window_harmonics(const Record& record, const Window& window, double period_h) {
  Harmonics harmonics;
  const std::span<const double> times(record.times_h.data() + window.first,
                                      window.last - window.first);
  for (const auto& sensor : record.sensors) {
    const std::span<const double> values(sensor.values.data() + window.first, times.size());
    harmonics.push_back(fit_harmonic(times, values, period_h, window.start_h,
                                     (window.start_h + window.end_h) / 2, needed_samples(window)));
  }
  return harmonics;
}

// Phase of each sensor behind the top sensor's (radians), each neighbour's
// delay taken in (0, 2π]; NaN where a sensor or one between has no harmonic.
std::vector<double> lags_behind_top(const Harmonics& harmonics, std::size_t top) {
  std::vector<double> lag(harmonics.size(), no_value);
  if (!harmonics[top]) return lag;
  lag[top] = 0;
  for (std::size_t k = top + 1; k < harmonics.size() && harmonics[k] && !std::isnan(lag[k - 1]);
       ++k) {
    lag[k] = lag[k - 1] + phase_delay(harmonics[k - 1]->phase, harmonics[k]->phase);
  }
  for (std::size_t k = top; k-- > 0 && harmonics[k] && !std::isnan(lag[k + 1]);) {
    lag[k] = lag[k + 1] - phase_delay(harmonics[k]->phase, harmonics[k + 1]->phase);
  }
  return lag;
}

void add_harmonic_rows(FieldFit& out, const Record& record, const Window& window,
                       const Harmonics& harmonics, std::size_t top, double omega) {
  const std::vector<double> lag = lags_behind_top(harmonics, top);
  for (std::size_t k = 0; k < harmonics.size(); ++k) {
    if (!harmonics[k]) continue;
    out.harmonics.push_back({window.name, window.start_h, window.end_h, record.sensors[k].depth_cm,
                             harmonics[k]->samples, harmonics[k]->mean, harmonics[k]->amplitude,
                             lag[k] / omega});
  }
}

double conductivity(const FitRequest& request, double kappa) {
  return request.capacity ? kappa * *request.capacity : no_value;
}

void add_formula_rows(FieldFit& out, const Record& record, const Window& window,
                      const Harmonics& harmonics, const FitRequest& request, double omega) {
  for (std::size_t k = 0; k + 1 < harmonics.size(); ++k) {
    if (!harmonics[k] || !harmonics[k + 1]) continue;
    const Harmonic& up = *harmonics[k];
    const Harmonic& down = *harmonics[k + 1];
    const double upper = record.sensors[k].depth_cm;
    const double lower = record.sensors[k + 1].depth_cm;
    const double dz = lower - upper;
    const double delay = phase_delay(up.phase, down.phase);
    const auto row = [&](const char* method, double kappa, double velocity) {
      out.estimates.push_back({window.name, window.start_h, window.end_h, method, upper, lower,
                               kappa, velocity, conductivity(request, kappa), no_value});
    };
    if (const auto kappa = amplitude_diffusivity(omega, dz, up.amplitude, down.amplitude)) {
      row("amplitude", *kappa, no_value);
    }
    row("phase", phase_diffusivity(omega, dz, delay), no_value);
    if (const auto both =
            amplitude_phase_transport(omega, dz, up.amplitude, down.amplitude, delay)) {
      row("amplitude-phase", both->kappa, both->velocity);
    }
  }
}

void add_numerical_row(FieldFit& out, const Window& window, const ColumnData& data,
                       const NumericalFit& fit, const FitRequest& request) {
  out.estimates.push_back({window.name, window.start_h, window.end_h, "numerical", data.top_cm,
                           data.bottom_cm, fit.transport.kappa,
                           request.settings.advection ? fit.transport.velocity : no_value,
                           conductivity(request, fit.transport.kappa), fit.rmse});
}

}  // namespace

double whole_period_median(const std::vector<EstimateRow>& rows, const std::string& method,
                           double EstimateRow::*field) {
  std::vector<double> values;
  for (const auto& row : rows) {
    if (row.window == "all" && row.method == method && std::isfinite(row.*field)) {
      values.push_back(row.*field);
    }
  }
  if (values.empty()) return no_value;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

namespace {

// Where the model's search starts: the formulas' κ, else a middling soil's.
double kappa_guess(const std::vector<EstimateRow>& rows) {
  for (const char* method : {"phase", "amplitude"}) {
    const double kappa = whole_period_median(rows, method, &EstimateRow::kappa);
    if (std::isfinite(kappa) && kappa > 0) return kappa;
  }
  return 5.0;
}

void find_mismatches(FieldFit& out) {
  for (const auto& a : out.estimates) {
    if (a.window != "all" || a.method != "amplitude") continue;
    for (const auto& p : out.estimates) {
      if (p.window != "all" || p.method != "phase" || p.upper_cm != a.upper_cm) continue;
      if (std::max(a.kappa, p.kappa) > conduction_ratio * std::min(a.kappa, p.kappa)) {
        out.mismatches.push_back({a.upper_cm, a.lower_cm, a.kappa, p.kappa});
      }
    }
  }
}

void fit_windows(FieldFit& out, const std::vector<Window>& windows, const FitRequest& request) {
  const ColumnData& data = out.fit.data;
  for (const Window& window : windows) {
    const auto pieces =
        window_pieces(data, window, out.fit.capture.profiles, request.settings.spin_up_h);
    if (pieces.empty()) continue;
    const NumericalFit fit = fit_on_grid(data, out.whole.fit.grid, pieces, request.settings,
                                         out.whole.fit.transport, 10.0);
    if (fit.found && fit.scores.samples() >= needed_samples(window)) {
      add_numerical_row(out, window, data, fit, request);
      ++out.windows_fitted;
    }
  }
}

PeriodRun run_period(const ColumnData& data, const ColumnGrid& grid, const Transport& transport,
                     const FitRequest& request, const std::vector<std::size_t>& profile_at) {
  PeriodRun run;
  run.data = data;
  run.capture.series = true;
  run.capture.profile_at = profile_at;
  run.scores =
      run_column(run.data, grid, {transport.kappa, transport.velocity, request.settings.theta},
                 segment_pieces(run.data, request.settings.spin_up_h), &run.capture);
  return run;
}

}  // namespace

FieldFit fit_field(const FieldPeriod& period, const std::optional<FieldPeriod>& test,
                   const FitRequest& request) {
  const Record& record = period.record;
  const double omega = 2 * std::numbers::pi / request.settings.period_h;
  FieldFit out;
  out.dated = record.dated;
  out.interval_h = sample_interval(record.times_h);
  std::vector<Window> windows = make_windows(record.times_h, record.dated, request.window);
  out.windows = windows.size();
  const Window all = whole_window(record.times_h);
  for (const Window& window : windows) {
    const Harmonics harmonics = window_harmonics(record, window, request.settings.period_h);
    add_harmonic_rows(out, record, window, harmonics, period.top, omega);
    add_formula_rows(out, record, window, harmonics, request, omega);
  }
  const Harmonics whole = window_harmonics(record, all, request.settings.period_h);
  add_harmonic_rows(out, record, all, whole, period.top, omega);
  add_formula_rows(out, record, all, whole, request, omega);
  find_mismatches(out);

  const ColumnData data = column_data(period, request.max_gap_h);
  if (data.depths_cm.empty() || data.segments.empty()) {
    out.fit.data = data;
    return out;  // nothing in between to predict: the formulas alone
  }
  out.whole = fit_whole_period(data, request.settings, kappa_guess(out.estimates));
  std::vector<std::size_t> starts;
  starts.reserve(windows.size());
  for (const Window& window : windows) starts.push_back(window.first);
  out.fit = run_period(data, out.whole.fit.grid, out.whole.fit.transport, request, starts);
  if (out.whole.fit.found) {
    fit_windows(out, windows, request);
    add_numerical_row(out, all, data, out.whole.fit, request);
  }
  if (test && out.whole.fit.found) {
    out.test = run_period(column_data(*test, request.max_gap_h), out.whole.fit.grid,
                          out.whole.fit.transport, request, {});
  }
  return out;
}
