#include "studies/compare.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/harmonics.hpp"
#include "model/waves.hpp"
#include "text/numbers.hpp"

namespace {

// A harmonic's amplitude, lag behind the surface's peak (h) and mean, nan
// where none could be fitted.
struct FittedWave {
  double amplitude = std::numeric_limits<double>::quiet_NaN();
  double lag_h = std::numeric_limits<double>::quiet_NaN();
  double mean = std::numeric_limits<double>::quiet_NaN();
};

// The wave of one depth's numerical (or closed-form) samples in [from, to].
FittedWave fit_samples(const ComparedRun& run, std::size_t row, double from, double to,
                       bool closed_form) {
  std::vector<double> times, values;
  for (const StepRecord& step : run.steps) {
    if (step.time_h >= from && step.time_h <= to && row < step.rows.size()) {
      times.push_back(step.time_h);
      values.push_back(closed_form ? step.rows[row].closed_form_C : step.rows[row].numerical_C);
    }
  }
  const double period = wave_period(run.omega);
  // A year of a daily wave of 24.012 h is no whole number of days: fitted
  // alone, the year's phase at 1 cm would take an hour and a half of the
  // daily wave's last part-day, where the year lags by ten.
  std::vector<double> others;
  if (const double own = wave_period(run.surface_omega); std::fabs(own - period) > 1e-9 * period) {
    others.push_back(own);
  }
  const auto harmonic = fit_harmonic(times, values, period, 0.0, (from + to) / 2, 4, others);
  if (!harmonic) {
    return {};
  }
  // The wave peaks at phase/ω; the surface's at its own time.
  const bool yearly = std::fabs(period - hours_per_year) < 1;
  const double surface_peak_h = yearly ? run.annual_peak_h : period / 4;
  const double lag_h = std::fmod(
      std::fmod(harmonic->phase / run.omega - surface_peak_h, period) + 2 * period, period);
  return {harmonic->amplitude, lag_h, harmonic->mean};
}

// The daily wave of one depth over the samples in [from, to], and the
// closed form's.
DepthWave fit_wave(const ComparedRun& run, std::size_t row, double from, double to) {
  const FittedWave numerical = fit_samples(run, row, from, to, false);
  const FittedWave exact = fit_samples(run, row, from, to, true);
  return {run.steps.back().rows[row].depth_cm,
          numerical.amplitude,
          numerical.lag_h,
          numerical.mean,
          exact.amplitude,
          exact.lag_h};
}

}  // namespace

// Returns an empty string on success, else the reason, with waves untouched; new waves are
// appended to what the vector holds.
std::string fit_depth_waves(const ComparedRun& run, std::vector<DepthWave>& waves) {
  const double period = wave_period(run.omega);
  const double to = run.steps.back().time_h;
  const double from = to - period;
  std::size_t samples = 0;
  for (const StepRecord& step : run.steps) {
    samples += step.time_h >= from ? 1 : 0;
  }
  if (from < 0 || samples < 8) {
    return run.dir + "/history.csv: " +
           (from < 0 ? "the run is shorter than one period (" + short_number(period) + " h)"
                     : "its last period holds only " + std::to_string(samples) +
                           " steps; at least 8 are needed");
  }
  for (std::size_t row = 0; row < run.steps.back().rows.size(); ++row) {
    waves.push_back(fit_wave(run, row, from, to));
  }
  return {};
}

bool has_depth(const ComparedRun& run, double depth_cm) {
  return std::fabs(nearest_depth(run, depth_cm) - depth_cm) < 1e-4;
}

// On a tie the earlier row wins, because only a strictly smaller distance replaces it.
double nearest_depth(const ComparedRun& run, double depth_cm) {
  double best = run.steps.back().rows.front().depth_cm;
  for (const ProfileRow& row : run.steps.back().rows) {
    if (std::fabs(row.depth_cm - depth_cm) < std::fabs(best - depth_cm)) {
      best = row.depth_cm;
    }
  }
  return best;
}

std::vector<double> shared_depths(const std::vector<ComparedRun>& runs) {
  std::vector<double> depths;
  if (runs.empty() || runs.front().steps.back().rows.empty()) {
    return depths;
  }
  for (const double target : {5.0, 15.0}) {
    double best = -1;
    for (const ProfileRow& row : runs.front().steps.back().rows) {
      const bool everywhere = std::all_of(runs.begin(), runs.end(), [&](const ComparedRun& r) {
        return has_depth(r, row.depth_cm);
      });
      // Keeps both targets from choosing the same row: with 4.5 and 5.5 cm shared, 5 takes 4.5 and
      // 15 takes 5.5.
      const bool taken = std::find(depths.begin(), depths.end(), row.depth_cm) != depths.end();
      if (everywhere && !taken &&
          (best < 0 || std::fabs(row.depth_cm - target) < std::fabs(best - target))) {
        best = row.depth_cm;
      }
    }
    if (best >= 0) {
      depths.push_back(best);
    }
  }
  // Runs on grids that share no depth: each near the same two depths.
  return depths.size() == 2 ? depths : std::vector<double>{5.0, 15.0};
}
