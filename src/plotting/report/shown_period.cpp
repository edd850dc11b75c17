/*
 * Chooses the stretch of the run that the report shows and words it for titles and legends.
 * last_whole_period collects the steps of the period, period_profiles picks the step nearest each
 * of its marks, and the text functions name days, times and spacing. Periods and profiles point
 * into the caller's steps, so that vector must outlive them and must not be reallocated.
 */
#include "plotting/report/shown_period.hpp"

#include <cmath>

#include "text/numbers.hpp"

namespace report {

namespace {

std::vector<const StepRecord*> steps_within(const std::vector<StepRecord>& steps, double start_h,
                                            double length_h) {
  std::vector<const StepRecord*> within;
  for (const auto& step : steps) {
    if (within_period(step.time_h, start_h, length_h)) {
      within.push_back(&step);
    }
  }
  return within;
}

// The step of steps closest in time to target_h, or nullptr for none.
const StepRecord* nearest_step(const std::vector<const StepRecord*>& steps, double target_h) {
  const StepRecord* nearest = nullptr;
  for (const StepRecord* step : steps) {
    if (nearest == nullptr ||
        std::fabs(step->time_h - target_h) < std::fabs(nearest->time_h - target_h)) {
      nearest = step;
    }
  }
  return nearest;
}

}  // namespace

std::string day_name(double time_h) {
  const std::string text = day_and_hour(time_h);
  return text.substr(0, text.find(','));
}

ShownPeriod last_whole_period(const std::vector<StepRecord>& steps, double period_h) {
  ShownPeriod period;
  // A zero, negative, infinite or NaN length falls back to 24 h, which keeps the division by
  // length below valid.
  period.length_h = period_h > 0 && std::isfinite(period_h) ? period_h : hours_per_day;
  const double length = period.length_h;
  const double final_h = steps.back().time_h;
  period.start_h = last_whole_period_start(final_h, length);
  period.steps = steps_within(steps, period.start_h, length);
  // Without a step there, the period holding the last step is taken, even unfinished: a run ending
  // at 30 h with a length of 24 starts at 24.
  if (period.steps.empty()) {
    period.start_h = std::floor(final_h / length) * length;
    period.steps = steps_within(steps, period.start_h, length);
  }
  return period;
}

std::string period_noun(double period_h) {
  if (period_h == hours_per_day) {
    return "day";
  }
  return period_h >= 365 * hours_per_day && period_h <= 366 * hours_per_day ? "year" : "period";
}

std::vector<Profile> period_profiles(const ShownPeriod& period) {
  std::vector<Profile> profiles;
  const auto mark_h = [&period](int slot) { return period.start_h + slot * period.interval_h(); };
  for (int k = 0; k < profiles_per_period; ++k) {
    const StepRecord* step = nearest_step(period.steps, mark_h(k));
    if (step == nullptr) {
      continue;
    }
    // Steps at 0 and 12 h of a day: marks 0, 3 and 6 all pick 0, which keeps slot 0; mark 9 picks
    // 12, and mark 12, being closer, moves that profile to slot 4.
    if (profiles.empty() || profiles.back().step != step) {
      profiles.push_back({step, k});
    } else if (std::fabs(step->time_h - mark_h(k)) <
               std::fabs(step->time_h - mark_h(profiles.back().slot))) {
      profiles.back().slot = k;
    }
  }
  return profiles;
}

std::string profile_label(const ShownPeriod& period, double time_h) {
  std::string when = day_and_hour(time_h);
  const auto comma = when.find(", ");
  if (comma == std::string::npos) {
    return when;
  }
  if (period.within_one_day()) {
    return when.substr(comma + 2);
  }
  return period.interval_h() >= hours_per_day ? when.substr(0, comma) : when;
}

std::string period_days(const ShownPeriod& period) {
  if (period.within_one_day()) {
    return day_name(period.start_h);
  }
  // The period's last day, or the last step's when the run ends sooner.
  constexpr double minute_h = 1.0 / 60;
  // A 48 h period from 0 ends as the third day begins; a minute less, 47.98 h, still names the
  // second.
  double end_h = period.start_h + period.length_h - minute_h;
  if (!period.steps.empty()) {
    end_h = std::min(end_h, period.steps.back()->time_h);
  }
  return "days " + day_name(period.start_h).substr(4) + "–" + day_name(end_h).substr(4);
}

std::string profile_times(const ReportRun& run, const ShownPeriod& period) {
  const double interval_h = period.interval_h();
  if (run.bins.spacing_h > interval_h) {
    return "at each step";
  }
  // Marks 1095 h apart exceed 48 h and are divided by 24, giving 45.625 before rounding.
  return "at the steps nearest every " +
         (interval_h < 2 * hours_per_day ? short_number(interval_h, 3) + " h"
                                         : short_number(interval_h / hours_per_day, 3) + " days");
}

}  // namespace report
