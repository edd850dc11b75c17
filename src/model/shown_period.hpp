// The period a run's report shows, and which steps lie in it: the last whole
// period of the run. The report draws its profiles and range over it, and a
// run's recorder keeps the range over the same steps.
#pragma once

#include <algorithm>
#include <cmath>

// Where the last whole period of a run ending at final_h starts (h): the
// period the report's profiles and range show, when a step lies in it.
inline double last_whole_period_start(double final_h, double period_h) {
  return std::max(period_h, std::floor(final_h / period_h) * period_h) - period_h;
}

// Whether time_h lies in the period from start_h, its ends included to a
// rounding's slack.
inline bool within_period(double time_h, double start_h, double period_h) {
  const double slack_h = 1e-9 * std::max(1.0, std::fabs(start_h) + period_h);
  return time_h >= start_h - slack_h && time_h <= start_h + period_h + slack_h;
}
