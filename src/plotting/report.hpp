// What a run leaves behind: the table of every step and the gnuplot scripts
// for report.png and profile.gif.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "model/shown_period.hpp"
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

// What a run tells its report beyond its steps. soilview gives none of it;
// soillab run gives all.
struct ReportOptions {
  // Names the run's case on further title lines (one per line of it).
  std::string case_line;
  // The period whose last whole cycle the profiles and the minimum–maximum
  // envelope show (h): the day, or the year for a yearly surface wave.
  double period_h = 24;
  // The time panel's depths (cm), each drawn at the nearest written depth;
  // empty for those nearest 1, 5, 9 and 15 cm.
  std::vector<double> depths_cm;
  // The depths of the faces between layers (cm), marked on the depth axes.
  std::vector<double> interfaces_cm;
  // Where the run knows them, the lowest and the highest of each written
  // depth (and of the surface and the bottom face) over every step of the
  // last whole period, which starts at range_start_h, as two steps: a long
  // run hands over one step in k, which may all fall at one hour of the day,
  // and the range must not depend on that.
  double range_start_h = std::numeric_limits<double>::quiet_NaN();
  std::vector<StepRecord> range;
};

// A gnuplot script drawing the report into png_name (cairo PNG): the last
// period's profiles over its range, from the surface to the bottom face
// where the steps know them; the heat flux at the same times when the steps
// carry it; temperature against time at a few depths; and the numerical −
// closed-form difference over depth and time. A 0 °C line where the shown
// temperatures cross it, the faces between layers on every depth axis, time
// in days beyond three. Axes follow the data; long runs are thinned to a
// bounded number of time samples.
std::string report_script(const std::vector<StepRecord>& steps, const std::string& png_name,
                          const ReportOptions& options = {});

// A gnuplot script animating the profile over the run into gif_name (at
// most a few hundred frames: long runs show every k-th step).
std::string animation_script(const std::vector<StepRecord>& steps, const std::string& gif_name);
