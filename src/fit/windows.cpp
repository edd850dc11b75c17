/*
 * Cuts an ascending list of sample times into windows and says how many samples each should hold.
 * make_windows walks the times once, asking window_around for the bounds around the first sample
 * not yet placed; whole_window makes a single window of them all. Both take the sample interval
 * from the median step, and needed_samples turns the expected count into a threshold.
 */
#include "fit/windows.hpp"

#include <algorithm>
#include <cmath>

#include "field/times.hpp"

std::string window_name(WindowKind kind) {
  return std::string(name_of(window_names, kind));
}

double sample_interval(const std::vector<double>& times_h) {
  if (times_h.size() < 2) return 1.0;
  std::vector<double> steps(times_h.size() - 1);
  for (std::size_t i = 1; i < times_h.size(); ++i) steps[i - 1] = times_h[i] - times_h[i - 1];
  // For an even number of steps this is the upper of the middle two. A lone gap does not shift it:
  // steps 1, 1, 1, 5 give 1.
  const auto middle = steps.begin() + static_cast<long>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

namespace {

// The start of the window of kind holding time, and the start of the next.
std::pair<double, double> window_around(double time_h, bool dated, WindowKind kind) {
  const double day = 24.0;
  const double length = kind == WindowKind::day    ? day
                        : kind == WindowKind::week ? 7 * day
                                                   : 30 * day;
  if (!dated) {
    // floor also holds for times before zero: with 24-hour windows, 30 falls in 24 … 48 and −5 in
    // −24 … 0.
    const double start = std::floor(time_h / length) * length;
    return {start, start + length};
  }
  const double midnight = std::floor(time_h / day) * day;
  if (kind == WindowKind::day) return {midnight, midnight + day};
  if (kind == WindowKind::week) {
    const double monday = midnight - weekday_monday_first(time_h) * day;
    return {monday, monday + 7 * day};
  }
  // Calendar months vary in length, so the 30 days above serve undated records alone.
  return {first_of_month_hours(time_h), first_of_next_month_hours(time_h)};
}

std::size_t expected_samples(double length_h, double interval_h) {
  return static_cast<std::size_t>(std::llround(length_h / interval_h));
}

}  // namespace

std::vector<Window> make_windows(const std::vector<double>& times_h, bool dated, WindowKind kind) {
  std::vector<Window> windows;
  const double interval = sample_interval(times_h);
  std::size_t first = 0;
  if (times_h.empty()) return windows;
  const double data_start = times_h.front();
  const double data_end = times_h.back() + interval;
  while (first < times_h.size()) {
    // Starting from a sample passes over calendar windows without one, so a long gap yields no
    // empty window.
    const auto [start, end] = window_around(times_h[first], dated, kind);
    // The first time not before end: a sample exactly at end belongs to the next window.
    const auto last = static_cast<std::size_t>(
        std::lower_bound(times_h.begin() + static_cast<long>(first), times_h.end(), end) -
        times_h.begin());
    // Shown on the data, but as many samples needed as the whole window's.
    windows.push_back({window_name(kind), std::max(start, data_start), std::min(end, data_end),
                       first, last, expected_samples(end - start, interval)});
    first = last;
  }
  return windows;
}

Window whole_window(const std::vector<double>& times_h) {
  const double interval = sample_interval(times_h);
  if (times_h.empty()) return {"all", 0, 0, 0, 0, 0};
  const double end = times_h.back() + interval;
  return {"all", times_h.front(), end,
          0,     times_h.size(),  expected_samples(end - times_h.front(), interval)};
}

std::size_t needed_samples(const Window& window) {
  // Rounded up: 96 expected samples need 72, and 10 need 8.
  return static_cast<std::size_t>(std::ceil(0.75 * static_cast<double>(window.expected) - 1e-9));
}
