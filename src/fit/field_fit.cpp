#include "fit/field_fit.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "field/quality.hpp"
#include "fit/formulas.hpp"
#include "fit/parallel.hpp"
#include "fit/wave_evidence.hpp"
#include "fit/window_scatter.hpp"
#include "model/waves.hpp"

namespace {

constexpr double no_value = std::numeric_limits<double>::quiet_NaN();
// Amplitude and phase estimates further apart than this factor: pure
// conduction does not describe the pair.
constexpr double conduction_ratio = 1.3;
// A numerical interval wider than this factor: the data do not pin κ down.
constexpr double widest_interval = 10;
// Frozen readings are left out with this much on either side (at most half
// a period), so that no stretch leaves out part of a wave's cycle alone.
constexpr double frozen_margin_h = 12;
// A sensor more than this many damping depths below the top sensor is far
// below the daily wave.
constexpr double deep_damping_depths = 3;

using Waves = std::vector<WaveEvidence>;

// Sensor k's wave in the window.
WaveEvidence sensor_wave(const Record& record, const Window& window, std::size_t k,
                         double period_h) {
  const std::span<const double> times(record.times_h.data() + window.first,
                                      window.last - window.first);
  const std::span<const double> values(record.sensors[k].values.data() + window.first,
                                       times.size());
  return wave_evidence(times, values, period_h, window.start_h, (window.start_h + window.end_h) / 2,
                       needed_samples(window));
}

Waves window_waves(const Record& record, const Window& window, double period_h) {
  Waves waves;
  for (std::size_t k = 0; k < record.sensors.size(); ++k) {
    waves.push_back(sensor_wave(record, window, k, period_h));
  }
  return waves;
}

// Whether the wave fades from sensor upper to lower and arrives later there.
bool travels_down(const Waves& waves, std::size_t upper, std::size_t lower) {
  const Harmonic& up = *waves[upper].harmonic;
  const Harmonic& down = *waves[lower].harmonic;
  return up.amplitude > down.amplitude && phase_delay(up.phase, down.phase) > 0;
}

// Phase of each sensor behind the top sensor's (radians), each neighbour's
// delay taken in (−π, π]; NaN where a sensor or one between has no
// harmonic, or the wave does not travel down between two of them.
std::vector<double> lags_behind_top(const Waves& waves, std::size_t top) {
  std::vector<double> lag(waves.size(), no_value);
  if (!waves[top].harmonic) return lag;
  lag[top] = 0;
  for (std::size_t k = top + 1; k < waves.size() && waves[k].harmonic && !std::isnan(lag[k - 1]) &&
                                travels_down(waves, k - 1, k);
       ++k) {
    lag[k] = lag[k - 1] + phase_delay(waves[k - 1].harmonic->phase, waves[k].harmonic->phase);
  }
  for (std::size_t k = top;
       k-- > 0 && waves[k].harmonic && !std::isnan(lag[k + 1]) && travels_down(waves, k, k + 1);) {
    lag[k] = lag[k + 1] - phase_delay(waves[k].harmonic->phase, waves[k + 1].harmonic->phase);
  }
  return lag;
}

void add_harmonic_rows(FieldFit& out, const Record& record, const Window& window,
                       const Waves& waves, std::size_t top, double omega) {
  const std::vector<double> lag = lags_behind_top(waves, top);
  for (std::size_t k = 0; k < waves.size(); ++k) {
    if (!waves[k].harmonic) continue;
    const Harmonic& h = *waves[k].harmonic;
    out.harmonics.push_back({window.name, window.start_h, window.end_h, record.sensors[k].depth_cm,
                             h.samples, h.mean, h.amplitude, lag[k] / omega});
  }
}

double conductivity(const FitRequest& request, double kappa) {
  return request.capacity ? kappa * *request.capacity : no_value;
}

// A value the data checks flagged and kept: it says nothing of frozen ground.
bool is_suspect(const FitRequest& request, std::size_t sensor, std::size_t sample) {
  return !request.suspect.empty() && request.suspect[sensor][sample];
}

// What every estimate of a window between sensors first … last shares:
// a window shorter than the wave, frozen readings, flagged values.
Flags window_flags(const Record& record, const Window& window, std::size_t first, std::size_t last,
                   const FitRequest& request) {
  Flags flags = 0;
  if (window.end_h - window.start_h < request.settings.period_h - 1e-9) {
    flags |= flag_bit(Flag::short_window);
  }
  for (std::size_t k = first; k <= last; ++k) {
    for (std::size_t i = window.first; i < window.last; ++i) {
      if (is_suspect(request, k, i)) {
        flags |= flag_bit(Flag::suspect_data);
      } else if (is_frozen(record.sensors[k].values[i], request.frozen_below_C)) {
        flags |= flag_bit(Flag::frozen);
      }
    }
  }
  return flags;
}

// implausible: κ outside what soils have; over the whole period, v faster
// than water moving through a soil sustains.
Flags value_flags(const Window& window, double kappa, double velocity) {
  const bool outside =
      std::isfinite(kappa) && (kappa < plausible_kappa_low || kappa > plausible_kappa_high);
  const bool fast = window.name == "all" && std::fabs(velocity) > plausible_velocity;
  return outside || fast ? flag_bit(Flag::implausible) : 0;
}

// The three formulas' rows of the pair of sensors k and k + 1.
void add_pair_rows(FieldFit& out, const Record& record, const Window& window, const Waves& waves,
                   std::size_t k, const FitRequest& request, double omega) {
  const double upper = record.sensors[k].depth_cm;
  const double lower = record.sensors[k + 1].depth_cm;
  const PairEstimates pair = pair_estimates(waves[k], waves[k + 1], omega, lower - upper);
  const Flags shared = window_flags(record, window, k, k + 1, request);
  const auto row = [&](const char* method, const FormulaEstimate& e) {
    out.estimates.push_back({window.name, window.start_h, window.end_h, method, upper, lower,
                             e.kappa, e.velocity, conductivity(request, e.kappa), no_value,
                             e.kappa_range, e.velocity_range,
                             e.flags | shared | value_flags(window, e.kappa, e.velocity), e.samples,
                             e.kappa_se, e.velocity_se});
  };
  row("amplitude", pair.amplitude);
  row("phase", pair.phase);
  row("amplitude-phase", pair.amplitude_phase);
}

void add_formula_rows(FieldFit& out, const Record& record, const Window& window, const Waves& waves,
                      const FitRequest& request, double omega) {
  for (std::size_t k = 0; k + 1 < waves.size(); ++k) {
    add_pair_rows(out, record, window, waves, k, request, omega);
  }
}

// The numerical row of a window: its estimate, or empty numbers and why.
void add_numerical_row(FieldFit& out, const Window& window, const ColumnData& data,
                       const NumericalFit* fit, Flags flags, const FitRequest& request) {
  if (fit == nullptr) {
    out.estimates.push_back({window.name,
                             window.start_h,
                             window.end_h,
                             "numerical",
                             data.top_cm,
                             data.bottom_cm,
                             no_value,
                             no_value,
                             no_value,
                             no_value,
                             {},
                             {},
                             flags | flag_bit(Flag::short_window)});
    return;
  }
  if (fit->at_bound) flags |= flag_bit(Flag::at_bound);
  // The model that freezes the soil's water holds through frozen ground.
  if (request.frozen == FrozenMode::model) flags &= ~flag_bit(Flag::frozen);
  if (!fit->converged) flags |= flag_bit(Flag::not_converged);
  const bool advection = request.settings.advection;
  out.estimates.push_back({window.name, window.start_h, window.end_h, "numerical", data.top_cm,
                           data.bottom_cm, fit->transport.kappa,
                           advection ? fit->transport.velocity : no_value,
                           conductivity(request, fit->transport.kappa), fit->rmse, fit->kappa_range,
                           advection ? fit->velocity_range : Interval{},
                           flags | value_flags(window, fit->transport.kappa,
                                               advection ? fit->transport.velocity : no_value),
                           fit->samples, fit->kappa_se, advection ? fit->velocity_se : no_value});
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
// The sound estimates first: a deep pair's lag, far below the noise, may
// be anything.
double kappa_guess(const std::vector<EstimateRow>& rows) {
  std::vector<EstimateRow> sound;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(sound),
               [](const EstimateRow& row) { return row.flags == 0; });
  const std::vector<EstimateRow>* const lists[] = {&sound, &rows};
  for (const auto* from : lists) {
    for (const char* method : {"phase", "amplitude"}) {
      const double kappa = whole_period_median(*from, method, &EstimateRow::kappa);
      if (std::isfinite(kappa) && kappa > 0) return kappa;
    }
  }
  return 5.0;
}

void find_mismatches(FieldFit& out) {
  for (const auto& a : out.estimates) {
    if (a.window != "all" || a.method != "amplitude") continue;
    for (const auto& p : out.estimates) {
      if (p.window != "all" || p.method != "phase" || p.upper_cm != a.upper_cm) continue;
      if (!std::isfinite(p.kappa) || !std::isfinite(a.kappa)) continue;
      if (std::max(a.kappa, p.kappa) > conduction_ratio * std::min(a.kappa, p.kappa)) {
        out.mismatches.push_back({a.upper_cm, a.lower_cm, a.kappa, p.kappa});
      }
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

// A window's numerical fit with its interval (not yet widened by the grid's
// error), from the whole-period model's profile at its start (profiles), on
// data (every sample, frozen ones too); none where it has too few samples.
std::optional<NumericalFit> window_fit(const NumericalFit& whole, const Window& window,
                                       const ColumnData& data,
                                       const std::map<std::size_t, std::vector<double>>& profiles,
                                       const FitRequest& request) {
  const auto pieces = window_pieces(data, window, profiles, request.settings.spin_up_h);
  if (pieces.empty()) return std::nullopt;
  NumericalFit fit = fit_on_grid(data, whole.grid, pieces, request.settings, whole.transport, 10.0);
  if (!fit.found || fit.scores.samples() < needed_samples(window)) return std::nullopt;
  add_interval(fit, data, pieces, request.settings, no_value);
  return fit;
}

// What follows from the whole period's fit: its run through the period (and
// through the stretches left out, when there are any), each window's fit
// from that run's profile at its start, and the whole period's interval;
// the intervals not yet widened by the grid's error.
struct ModelFits {
  PeriodRun fit;
  std::vector<std::optional<NumericalFit>> windows;
  NumericalFit whole;
};

ModelFits model_fits(const NumericalFit& whole, const ColumnData& data,
                     const ColumnData& whole_data, const std::vector<Window>& windows,
                     bool left_out, const FitRequest& request) {
  std::vector<std::size_t> starts;
  starts.reserve(windows.size());
  for (const Window& window : windows) starts.push_back(window.first);
  ModelFits out;
  // Windows in a stretch left out start from the model run through it.
  PeriodRun through;
  side_by_side(
      request.settings.jobs,
      [&] { out.fit = run_period(whole_data, whole.grid, whole.transport, request, starts); },
      [&] {
        if (!whole.found || !left_out) return;
        through = run_period(data, whole.grid, whole.transport, request, starts);
      });
  if (!whole.found) return out;
  const auto& profiles = left_out ? through.capture.profiles : out.fit.capture.profiles;
  out.windows.resize(windows.size());
  // The whole period's interval first, the longest job.
  out.whole = whole;
  for_each_job(windows.size() + 1, request.settings.jobs, [&](std::size_t job) {
    if (job == 0) {
      add_interval(out.whole, whole_data, segment_pieces(whole_data, request.settings.spin_up_h),
                   request.settings, no_value);
    } else {
      out.windows[job - 1] = window_fit(whole, windows[job - 1], data, profiles, request);
    }
  });
  return out;
}

// The times the whole-period estimates leave out: every frozen reading with
// a margin on either side; and what they were.
std::vector<bool> frozen_times(const Record& record, const FitRequest& request,
                               FrozenGround& frozen) {
  std::vector<bool> cold(record.size(), false);
  for (std::size_t k = 0; k < record.sensors.size(); ++k) {
    const Sensor& sensor = record.sensors[k];
    bool read = false;
    for (std::size_t i = 0; i < record.size(); ++i) {
      if (is_frozen(sensor.values[i], request.frozen_below_C) && !is_suspect(request, k, i)) {
        cold[i] = true;
        read = true;
        ++frozen.readings;
      }
    }
    if (read) frozen.depths_cm.push_back(sensor.depth_cm);
  }
  std::vector<bool> left_out(record.size(), false);
  if (request.frozen != FrozenMode::exclude || frozen.readings == 0) return left_out;
  const double margin = std::min(frozen_margin_h, request.settings.period_h / 2);
  const auto& t = record.times_h;
  std::size_t from = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!cold[i]) continue;
    while (t[from] < t[i] - margin) ++from;
    for (std::size_t j = from; j < t.size() && t[j] <= t[i] + margin; ++j) left_out[j] = true;
  }
  const double interval = sample_interval(t);
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (!left_out[i]) continue;
    ++frozen.samples_left_out;
    frozen.hours_left_out += interval;
    if (i == 0 || !left_out[i - 1]) {
      ++frozen.stretches;
      frozen.left_out_h.emplace_back(t[i], t[i]);
    }
    frozen.left_out_h.back().second = t[i];
  }
  return left_out;
}

// The column of a period with the soil's water the model freezes.
ColumnData model_column(const FieldPeriod& period, const FitRequest& request,
                        const std::vector<bool>& left_out = {}) {
  ColumnData data = column_data(period, request.max_gap_h, left_out);
  data.water = request.water;
  if (holds_water(request.water)) data.capacity = request.capacity.value_or(1.0);
  return data;
}

// The period's record with the samples left out made missing.
FieldPeriod without(const FieldPeriod& period, const std::vector<bool>& left_out) {
  FieldPeriod kept = period;
  for (auto& sensor : kept.record.sensors) {
    for (std::size_t i = 0; i < left_out.size(); ++i) {
      if (left_out[i]) sensor.values[i] = no_value;
    }
  }
  return kept;
}

void append_rows(FieldFit& out, const FieldFit& part) {
  out.harmonics.insert(out.harmonics.end(), part.harmonics.begin(), part.harmonics.end());
  out.estimates.insert(out.estimates.end(), part.estimates.begin(), part.estimates.end());
}

// The harmonics and formulas of every window, on the settings' jobs
// threads; the rows in the windows' order.
void add_formula_windows(FieldFit& out, const Record& record, const std::vector<Window>& windows,
                         std::size_t top, const FitRequest& request, double omega) {
  std::vector<FieldFit> parts(windows.size());
  for_each_job(windows.size(), request.settings.jobs, [&](std::size_t w) {
    const Waves waves = window_waves(record, windows[w], request.settings.period_h);
    add_harmonic_rows(parts[w], record, windows[w], waves, top, omega);
    add_formula_rows(parts[w], record, windows[w], waves, request, omega);
  });
  for (const FieldFit& part : parts) append_rows(out, part);
}

// The whole period's harmonics and formulas, each sensor's wave and each
// pair's formulas a job: a year's long-run covariances are the longest
// work before the model's search, which starts from them, and would
// otherwise keep one core waiting. The rows in add_formula_windows' order.
void add_whole_formulas(FieldFit& out, const Record& record, const Window& all, std::size_t top,
                        const FitRequest& request, double omega) {
  Waves waves(record.sensors.size());
  for_each_job(waves.size(), request.settings.jobs, [&](std::size_t k) {
    waves[k] = sensor_wave(record, all, k, request.settings.period_h);
  });
  add_harmonic_rows(out, record, all, waves, top, omega);
  std::vector<FieldFit> pairs(waves.empty() ? 0 : waves.size() - 1);
  for_each_job(pairs.size(), request.settings.jobs, [&](std::size_t k) {
    add_pair_rows(pairs[k], record, all, waves, k, request, omega);
  });
  for (const FieldFit& pair : pairs) append_rows(out, pair);
}

// After the whole period's search on its starting grid: the grid refined
// beside the model fits on that grid (model_fits), which stand where the
// refinement keeps it, as it does for most records, and are made again on
// the refined grid where it does not; every interval then widened by the
// grid's error; the rows.
void add_model_fits(FieldFit& out, const FieldPeriod& period, const Record& whole_record,
                    const ColumnData& data, const ColumnData& whole_data,
                    const std::vector<Window>& windows, const Window& all,
                    const FitRequest& request) {
  const bool left_out = out.frozen.samples_left_out > 0;
  const NumericalFit first = out.whole.fit;
  ModelFits fits;
  side_by_side(
      request.settings.jobs, [&] { refine_whole_fit(whole_data, request.settings, out.whole); },
      [&] { fits = model_fits(first, data, whole_data, windows, left_out, request); });
  const bool kept =
      out.whole.fit.grid.N == first.grid.N && out.whole.fit.grid.dt_h == first.grid.dt_h;
  if (!kept) {
    fits = model_fits(out.whole.fit, data, whole_data, windows, left_out, request);
  }
  out.fit = std::move(fits.fit);
  // series.csv and the picture show what was measured where the model was
  // not run too: the frozen stretches it left out.
  out.fit.data.measured = data.measured;
  if (!out.whole.fit.found) return;
  out.whole.fit.kappa_half = fits.whole.kappa_half;
  out.whole.fit.velocity_half = fits.whole.velocity_half;
  out.whole.fit.samples = fits.whole.samples;
  out.whole.fit.kappa_se = fits.whole.kappa_se;
  out.whole.fit.velocity_se = fits.whole.velocity_se;
  widen_by_grid(out.whole.fit, out.whole.grid_change, out.whole.velocity_change);
  for (std::size_t w = 0; w < windows.size(); ++w) {
    auto& fit = fits.windows[w];
    if (fit) widen_by_grid(*fit, out.whole.grid_change, out.whole.velocity_change);
    const Flags shared =
        window_flags(period.record, windows[w], period.top, period.bottom, request);
    add_numerical_row(out, windows[w], data, fit ? &*fit : nullptr, shared, request);
    if (fit) ++out.windows_fitted;
  }
  Flags flags = window_flags(whole_record, all, period.top, period.bottom, request);
  if (!out.whole.grid_settled) flags |= flag_bit(Flag::not_converged);
  add_numerical_row(out, all, whole_data, &out.whole.fit, flags, request);
}

// The numerical windows whose top sensor's wave is under the amplitude
// floor, or whose interval (once widened by the windows' scatter) spans
// more than a factor of ten: low-signal.
void flag_faint_fits(FieldFit& out, double top_cm) {
  // The top sensor's amplitude in each window (the first row of it), looked
  // up rather than searched for among a year's harmonics row by row.
  std::map<std::pair<std::string, double>, double> top_amplitude;
  for (const auto& h : out.harmonics) {
    if (h.depth_cm == top_cm) top_amplitude.try_emplace({h.window, h.start_h}, h.amplitude_C);
  }
  for (EstimateRow& row : out.estimates) {
    if (row.method != "numerical" || !std::isfinite(row.kappa)) continue;
    const auto top = top_amplitude.find({row.window, row.start_h});
    const bool faint = top == top_amplitude.end() || top->second < amplitude_floor_C;
    const Interval& range = row.kappa_range;
    const bool wide = has_flag(row.flags, Flag::no_interval)
                          ? false
                          : !range.known() || range.high > widest_interval * range.low;
    if (faint || wide) row.flags |= flag_bit(Flag::low_signal);
  }
}

}  // namespace

std::size_t column_reach(const FieldPeriod& period, const std::vector<EstimateRow>& formulas,
                         double omega, const FitRequest& request) {
  std::vector<EstimateRow> sound;
  std::copy_if(formulas.begin(), formulas.end(), std::back_inserter(sound),
               [](const EstimateRow& row) { return row.flags == 0; });
  const double kappa = whole_period_median(sound, "phase", &EstimateRow::kappa);
  if (request.bottom_given || !(kappa > 0)) return period.bottom;
  const double reach_cm = deep_damping_depths / wave_numbers(kappa, 0, omega).damping;
  const auto& sensors = period.record.sensors;
  std::size_t bottom = std::min(period.top + 2, period.bottom);
  while (bottom < period.bottom &&
         sensors[bottom + 1].depth_cm - sensors[period.top].depth_cm <= reach_cm) {
    ++bottom;
  }
  return bottom;
}

namespace {

// The damping depth of the whole period's soil (the numerical fit's, else
// the phase formula's), and the sensors more than three of it below the
// top sensor, where the daily wave is under 5 % of the top's.
void find_deep_sensors(FieldFit& out, const FieldPeriod& period, double omega) {
  double kappa = whole_period_median(out.estimates, "phase", &EstimateRow::kappa);
  double velocity = 0;
  if (out.whole.fit.found) {
    kappa = out.whole.fit.transport.kappa;
    velocity = out.whole.fit.transport.velocity;
  }
  if (!(kappa > 0)) return;
  out.damping_depth_cm = 1 / wave_numbers(kappa, velocity, omega).damping;
  const double top_cm = period.record.sensors[period.top].depth_cm;
  for (const Sensor& sensor : period.record.sensors) {
    if (sensor.depth_cm - top_cm > deep_damping_depths * out.damping_depth_cm) {
      out.deep_sensors_cm.push_back(sensor.depth_cm);
    }
  }
}

// What the physics and the windows' scatter add to every row's evidence.
void judge_rows(FieldFit& out, const FieldPeriod& period, const FitRequest& request, double omega) {
  widen_by_scatter(out.estimates, request.settings.period_h, request.settings.jobs);
  flag_faint_fits(out, period.record.sensors[period.top].depth_cm);
  find_deep_sensors(out, period, omega);
}

}  // namespace

FieldFit fit_field(const FieldPeriod& period, const std::optional<FieldPeriod>& test,
                   const FitRequest& request) {
  const Record& record = period.record;
  const double omega = angular_frequency(request.settings.period_h);
  FieldFit out;
  out.dated = record.dated;
  out.utc_offset_min = record.utc_offset_min;
  out.interval_h = sample_interval(record.times_h);
  const std::vector<Window> windows = make_windows(record.times_h, record.dated, request.window);
  out.windows = windows.size();
  const std::vector<bool> left_out = frozen_times(record, request, out.frozen);
  const FieldPeriod whole_period =
      out.frozen.samples_left_out > 0 ? without(period, left_out) : period;
  // The whole period needs its share of the samples not left out.
  Window all = whole_window(record.times_h);
  all.expected -= std::min(all.expected, out.frozen.samples_left_out);
  // The whole period's formulas first: the model's search starts from them.
  FieldFit whole_formulas;
  add_whole_formulas(whole_formulas, whole_period.record, all, period.top, request, omega);
  FieldPeriod column = period;
  column.bottom = column_reach(period, whole_formulas.estimates, omega, request);
  for (std::size_t k = column.bottom + 1; k <= period.bottom; ++k) {
    out.below_column_cm.push_back(record.sensors[k].depth_cm);
  }
  const ColumnData data = model_column(column, request);
  const ColumnData whole_data =
      out.frozen.samples_left_out > 0 ? model_column(column, request, left_out) : data;
  const bool modelled = !whole_data.depths_cm.empty() && !whole_data.segments.empty();
  // The whole period's search on its starting grid beside the windows'
  // formulas; its refinement comes with the model fits.
  side_by_side(
      request.settings.jobs,
      [&] {
        if (!modelled) return;
        out.whole =
            first_whole_fit(whole_data, request.settings, kappa_guess(whole_formulas.estimates));
      },
      [&] { add_formula_windows(out, record, windows, period.top, request, omega); });
  append_rows(out, whole_formulas);
  find_mismatches(out);
  if (!modelled) {
    out.fit.data = whole_data;
    judge_rows(out, period, request, omega);
    return out;  // nothing in between to predict: the formulas alone
  }
  add_model_fits(out, column, whole_period.record, data, whole_data, windows, all, request);
  judge_rows(out, period, request, omega);
  if (test && out.whole.fit.found) {
    // The test period's column ends at the same sensor.
    FieldPeriod test_column = *test;
    const auto& sensors = test->record.sensors;
    for (std::size_t k = 0; k < sensors.size(); ++k) {
      if (sensors[k].depth_cm == data.bottom_cm) test_column.bottom = k;
    }
    out.test = run_period(model_column(test_column, request), out.whole.fit.grid,
                          out.whole.fit.transport, request, {});
  }
  return out;
}
