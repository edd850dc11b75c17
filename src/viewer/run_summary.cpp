/*
 * Reduces the recorded steps to a handful of figures and formats them for the console.
 * summarize_run makes one pass that tracks the largest temperature difference and gathers the
 * turnarounds, then takes two percentiles from these. Nothing is kept between calls.
 */
#include "viewer/run_summary.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "plotting/report.hpp"
#include "text/numbers.hpp"

double nearest_rank_percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  // Sorting works on the function's own copy, so the caller's order survives and the same list can
  // serve several fractions.
  std::sort(values.begin(), values.end());
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  // Ranks count from 1. Five values at 0.5 give 2.5, rounded up to rank 3, index 2; four values
  // give rank 2, the lower middle one and not a mean. The clamp keeps fraction 0 from indexing
  // before the start.
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

RunSummary summarize_run(const std::vector<StepRecord>& steps) {
  RunSummary summary;
  if (steps.empty()) {
    return summary;
  }
  summary.steps = static_cast<int>(steps.size());
  summary.final_time_h = steps.back().time_h;
  std::vector<double> turnarounds;
  for (const auto& step : steps) {
    turnarounds.push_back(step.turnaround_us);
    for (const auto& row : step.rows) {
      const double diff = std::fabs(row.numerical_C - row.closed_form_C);
      // Strictly greater, so a tie keeps the earliest step and row. If no difference exceeds zero,
      // depth and time stay 0.
      if (diff > summary.max_abs_diff_C) {
        summary.max_abs_diff_C = diff;
        summary.max_diff_depth_cm = row.depth_cm;
        summary.max_diff_time_h = step.time_h;
      }
    }
  }
  summary.turnaround_median_us = nearest_rank_percentile(turnarounds, 0.5);
  summary.turnaround_p90_us = nearest_rank_percentile(turnarounds, 0.9);
  return summary;
}

std::string format_summary(const RunSummary& s) {
  std::ostringstream out;
  out << "steps: " << s.steps << '\n'
      << "final model time: " << s.final_time_h << " h (" << day_and_hour(s.final_time_h) << ")\n"
      << "largest |numerical - closed form|: " << s.max_abs_diff_C << " °C at "
      << s.max_diff_depth_cm << " cm, t = " << s.max_diff_time_h << " h\n"
      << "turnaround (flag created to flag gone): median "
      << fixed_number(s.turnaround_median_us, 0) << " µs, 90th percentile "
      << fixed_number(s.turnaround_p90_us, 0) << " µs\n";
  return out.str();
}
