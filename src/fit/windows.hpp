// The windows a record is cut into for estimates: calendar days, weeks
// (from Monday) and months for a dated record, 24, 168 and 720 hours from
// hour 0 for one in plain hours; and the whole period as window "all".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/choices.hpp"

enum class WindowKind { day, week, month };

// The name of each kind, as --window takes it.
inline constexpr ChoiceName<WindowKind> window_names[] = {
    {WindowKind::day, "day"},
    {WindowKind::week, "week"},
    {WindowKind::month, "month"},
};

// "day", "week" or "month".
std::string window_name(WindowKind kind);

struct Window {
  std::string name;       // "day", "week", "month" or "all"
  double start_h = 0;     // inclusive; never before the first sample
  double end_h = 0;       // exclusive; never past one interval after the last
  std::size_t first = 0;  // the samples inside: first … last − 1
  std::size_t last = 0;
  std::size_t expected = 0;  // samples the window holds at the record's interval
};

// The record's usual spacing of samples: the median step between times (h);
// 1 for fewer than two times.
double sample_interval(const std::vector<double>& times_h);

// The windows of kind that hold samples, in order; the first and the last
// cut to the data, each needing the samples of its whole calendar length.
std::vector<Window> make_windows(const std::vector<double>& times_h, bool dated, WindowKind kind);

// The whole period as one window: from the first sample to one interval
// after the last.
Window whole_window(const std::vector<double>& times_h);

// Samples a window needs at a sensor for an estimate there: 75 % of those
// its whole calendar length holds at the record's interval.
std::size_t needed_samples(const Window& window);
