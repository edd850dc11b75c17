// What a run leaves behind: the table of every step and the gnuplot scripts
// for report.png and profile.gif.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "model/step_record.hpp"

// "day 2, 14:32" for a model time in hours from the start of day 1.
std::string day_and_hour(double time_h);

// An axis's extent, low to high, in the axis's unit.
struct AxisRange {
  double low = 0;   // lower end
  double high = 0;  // upper end
};

// Temperature axis (°C) holding every finite temperature of steps: the
// surface's daily swing with 2 °C to spare when they fit in it, else their
// own range with a margin.
AxisRange temperature_axis(std::span<const StepRecord> steps);

// Depth (cm) where the deepest written cell ends: the deepest row plus half
// the rows' spacing, as cells are centred on their nodes; 1 without rows.
double column_bottom_cm(const std::vector<ProfileRow>& rows);

// A gnuplot script drawing the three-panel report into png_name (cairo PNG):
// last-day profiles every 3 h with the day's range, temperature against time
// at the written depths nearest 1, 5, 9 and 15 cm, and the numerical −
// closed-form difference over depth and time. Axes follow the data; long
// runs are thinned to a bounded number of time samples.
// case_line, when given, names the run's case on further title lines (one
// per line of it).
std::string report_script(const std::vector<StepRecord>& steps, const std::string& png_name,
                          const std::string& case_line = "");

// A gnuplot script animating the profile over the run into gif_name (at
// most a few hundred frames: long runs show every k-th step).
std::string animation_script(const std::vector<StepRecord>& steps, const std::string& gif_name);
