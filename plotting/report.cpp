/*
 * Turns the recorded steps of a run into text: a summary, a CSV table and two gnuplot scripts, one
 * for a picture of three panels and one for an animation. It writes no files and starts no
 * program; the results go back to the caller. Both scripts put their data into named inline blocks
 * and then plot from them by index, so the order of writing and the order of plotting must agree.
 * Steps are expected in time order, because the last one is taken as the end of the run.
 */
#include "report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "soil_model.hpp"

namespace {

constexpr double hours_per_day = 24.0;
// Temperature axis of every profile chart: the surface swings between Tmin
// and Tmax, and nothing below it leaves that range.
constexpr double axis_low_C = Tmin - 2.0;
constexpr double axis_high_C = Tmax + 2.0;
// Depths whose course over time the report shows (cm).
constexpr double series_depths_cm[] = {1.0, 5.0, 9.0, 15.0};
// Hours between the profiles of the last day.
constexpr double profile_interval_h = 3.0;

// Eight colours for the eight profiles that a 3 h interval gives. With a shorter interval the
// colours repeat.
const char* const profile_colours[] = {"#313695", "#4575b4", "#74add1", "#fdae61",
                                       "#f46d43", "#d73027", "#a50026", "#7b3294"};
const char* const series_colours[] = {"#d73027", "#fc8d59", "#4575b4", "#1a9850"};

// Returns the first matching row or -1. Depths are compared with a tolerance because they are
// computed values, and 5 cm may come out a rounding error away from 5.
int row_at_depth(const StepRecord& step, double depth_cm) {
  for (std::size_t i = 0; i < step.rows.size(); ++i) {
    if (std::fabs(step.rows[i].depth_cm - depth_cm) < 1e-9) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The step of steps closest in time to target_h, or nullptr for none.
const StepRecord* nearest_step(const std::vector<const StepRecord*>& steps, double target_h) {
  const StepRecord* nearest = nullptr;
  for (const StepRecord* step : steps) {
    // The comparison is strict, so of two steps equally far away the earlier in the list wins.
    if (nearest == nullptr ||
        std::fabs(step->time_h - target_h) < std::fabs(nearest->time_h - target_h)) {
      nearest = step;
    }
  }
  return nearest;
}

std::string fixed(double value, int decimals) {
  char text[64];
  // A very large value has more digits than fit; snprintf then cuts the text at 63 characters.
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Axis settings shared by every depth-against-temperature chart.
std::string profile_axes() {
  // The depth range runs from Zmax down to 0, which puts the surface at the top of the chart.
  return "set xlabel 'temperature (°C)'\n"
         "set ylabel 'depth (cm)'\n"
         "set xrange [" +
         number_text(axis_low_C) + ":" + number_text(axis_high_C) +
         "]\n"
         "set yrange [" +
         number_text(run_constants::Zmax) +
         ":0]\n"
         "set grid\n";
}

}  // namespace

// Gives a value that really occurs, without interpolation: for 10 values and 0.9 the rank is 9,
// the ninth smallest; for 4 values and 0.5 it is the second. The vector is taken by value because
// it gets sorted.
double nearest_rank_percentile(std::vector<double> values, double fraction) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto rank =
      static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
  // The clamp keeps the rank inside the list: a fraction of 0 gives rank 0, which would otherwise
  // index before the first value.
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

RunSummary summarize_run(const std::vector<StepRecord>& steps) {
  RunSummary summary;
  if (steps.empty()) {
    return summary;
  }
  // This is the number of records given, which differs from the last step number when steps were
  // left out.
  summary.steps = static_cast<int>(steps.size());
  summary.final_time_h = steps.back().time_h;
  std::vector<double> turnarounds;
  for (const auto& step : steps) {
    turnarounds.push_back(step.turnaround_us);
    for (const auto& row : step.rows) {
      const double diff = std::fabs(row.numerical_C - row.closed_form_C);
      // Strictly greater, so the first of equal differences gives the depth and time. A nan
      // compares false and is passed over, unlike in run_case, where it wins.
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
  // The stream prints doubles with its default six significant digits, so these numbers are for
  // reading; history_csv carries the full values.
  std::ostringstream out;
  out << "steps: " << s.steps << '\n'
      << "final model time: " << s.final_time_h << " h (" << day_and_hour(s.final_time_h) << ")\n"
      << "largest |numerical - closed form|: " << s.max_abs_diff_C << " °C at "
      << s.max_diff_depth_cm << " cm, t = " << s.max_diff_time_h << " h\n"
      << "turnaround (flag created to flag gone): median " << fixed(s.turnaround_median_us, 0)
      << " µs, 90th percentile " << fixed(s.turnaround_p90_us, 0) << " µs\n";
  return out.str();
}

std::string day_and_hour(double time_h) {
  // Beyond this the minutes would not fit the integer they are counted in.
  constexpr double latest_shown_h = 1e9;
  // Written as a negation so that nan, which fails both comparisons, also ends up here.
  if (!(time_h >= 0 && time_h <= latest_shown_h)) {
    return "day ?";
  }
  // Rounding to whole minutes comes before the split into days and hours, so 60 minutes can never
  // appear: 23.995 h is 1439.7 minutes, rounds to 1440 and reads "day 2, 00:00". Days count from
  // 1, so 11.9 h is "day 1, 11:54".
  const double minutes_total = std::round(time_h * 60.0);
  const auto minutes = static_cast<long long>(minutes_total);
  const long long day = minutes / (24LL * 60) + 1;
  const long long hour = (minutes / 60) % 24;
  const long long minute = minutes % 60;
  char text[64];
  std::snprintf(text, sizeof text, "day %lld, %02lld:%02lld", day, hour, minute);
  return text;
}

std::string number_text(double value) {
  char text[64];
  // Without a format, to_chars writes the shortest text that reads back as the same double, and
  // always with a point whatever the locale, as CSV and gnuplot need. 64 characters are enough for
  // any double in this form.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string history_csv(const std::vector<StepRecord>& steps) {
  std::string out = "step,time_h,depth_cm,numerical_C,closed_form_C\n";
  for (const auto& step : steps) {
    // Step and time are the same for all rows of a step, so they are formatted once.
    const std::string prefix = std::to_string(step.step) + "," + number_text(step.time_h) + ",";
    for (const auto& row : step.rows) {
      out += prefix + number_text(row.depth_cm) + "," + number_text(row.numerical_C) + "," +
             number_text(row.closed_form_C) + "\n";
    }
  }
  return out;
}

std::string report_script(const std::vector<StepRecord>& steps, const std::string& png_name) {
  if (steps.empty()) {
    return {};
  }
  // The end of the run picks the day to chart. At 60 h the last whole day starts at max(24, 48) -
  // 24 = 24 h. At 12 h no day is complete, and the max with 24 keeps the start at 0 instead of
  // -24.
  const double final_h = steps.back().time_h;
  std::ostringstream gp;
  gp << "set encoding utf8\n"
     << "set terminal pngcairo size 1500,1100 font 'DejaVu Sans,11'\n"
     << "set output '" << png_name << "'\n";

  // ---- Data: the last whole day's profiles and their envelope ------------
  // When no step lies in that day (a run joined late), the day of the last
  // step: the chart shows only steps of the day its title names.
  double day_start =
      std::max(hours_per_day, std::floor(final_h / hours_per_day) * hours_per_day) - hours_per_day;
  // Both ends belong to the day, so a step at midnight counts for the day before and the day
  // after. The margin of 1e-9 h takes up rounding in times that were summed step by step. The
  // result points into steps, which must not change while it is in use.
  const auto steps_of_day = [&steps](double start) {
    std::vector<const StepRecord*> in_day;
    for (const auto& step : steps) {
      if (step.time_h >= start - 1e-9 && step.time_h <= start + hours_per_day + 1e-9) {
        in_day.push_back(&step);
      }
    }
    return in_day;
  };
  std::vector<const StepRecord*> day_steps = steps_of_day(day_start);
  if (day_steps.empty()) {
    // With steps from 50 h to 60 h, the first choice of 24 h to 48 h is empty, and this gives 48
    // h, the day that holds the last step.
    day_start = std::floor(final_h / hours_per_day) * hours_per_day;
    day_steps = steps_of_day(day_start);
  }
  std::vector<const StepRecord*> profiles;
  // 24 / 3 = 8 profiles, at hours 0 to 21 of the day; the midnight that ends the day is not a
  // target.
  const int profile_count = static_cast<int>(hours_per_day / profile_interval_h);
  for (int k = 0; k < profile_count; ++k) {
    const double target_h = day_start + k * profile_interval_h;
    const StepRecord* step = nearest_step(day_steps, target_h);
    // A step far from the hour would be labelled with an hour it is not.
    if (step != nullptr && std::fabs(step->time_h - target_h) <= profile_interval_h / 2 &&
        (profiles.empty() || profiles.back() != step)) {
      // Neighbouring hours can share a nearest step: a lone step at 1.5 h is equally near to 0 h
      // and 3 h, but is drawn once. Comparing with the last entry is enough, since the targets
      // rise and the steps are in time order.
      profiles.push_back(step);
    }
  }
  gp << "$profiles << EOD\n";
  for (const StepRecord* step : profiles) {
    for (const auto& row : step->rows) {
      gp << number_text(row.depth_cm) << ' ' << number_text(row.numerical_C) << ' '
         << number_text(row.closed_form_C) << '\n';
    }
    // Two blank lines end a data set in gnuplot, so profile k is reached as index k. With a single
    // blank line, all profiles would run into one set.
    gp << "\n\n";
  }
  gp << "EOD\n";

  // Envelope of the day: per depth the lowest and highest temperature over
  // every step of the day, numerical and closed form.
  const std::size_t depth_count = steps.back().rows.size();
  std::vector<ProfileRow> low(depth_count), high(depth_count);
  bool any_in_day = false;
  for (const StepRecord* step : day_steps) {
    // Rows are matched by position, not by depth, so a step with another number of rows than the
    // last one is left out.
    if (step->rows.size() != depth_count) {
      continue;
    }
    for (std::size_t i = 0; i < depth_count; ++i) {
      const auto& row = step->rows[i];
      if (!any_in_day) {
        // The first usable step sets both bounds and the depths; later steps only widen the range.
        low[i] = high[i] = row;
      } else {
        low[i].numerical_C = std::min(low[i].numerical_C, row.numerical_C);
        high[i].numerical_C = std::max(high[i].numerical_C, row.numerical_C);
        low[i].closed_form_C = std::min(low[i].closed_form_C, row.closed_form_C);
        high[i].closed_form_C = std::max(high[i].closed_form_C, row.closed_form_C);
      }
    }
    any_in_day = true;
  }
  // A closed outline: down along the minimum, back up along the maximum.
  // Without a step in the day there is no range to show.
  if (any_in_day) {
    gp << "$envelope << EOD\n";
    for (std::size_t i = 0; i < depth_count; ++i) {
      gp << number_text(low[i].depth_cm) << ' ' << number_text(low[i].numerical_C) << ' '
         << number_text(low[i].closed_form_C) << ' ' << number_text(high[i].closed_form_C) << '\n';
    }
    // Runs from the deepest row back to the first; testing before the decrement keeps the unsigned
    // counter from wrapping at 0. Columns 3 and 4 are NaN on this way back because the closed-form
    // bounds are drawn as two open lines, already complete on the way down.
    for (std::size_t i = depth_count; i-- > 0;) {
      gp << number_text(high[i].depth_cm) << ' ' << number_text(high[i].numerical_C)
         << " NaN NaN\n";
    }
    gp << "EOD\n";
  }

  // ---- Data: temperature against time at a few depths --------------------
  gp << "$series << EOD\n";
  std::vector<double> shown_depths;
  for (const double depth : series_depths_cm) {
    // A depth that is not on the grid of the last step gets no block at all. shown_depths records
    // the depths that do, so block k and shown_depths[k] stay together for the plot of panel 2.
    if (row_at_depth(steps.back(), depth) < 0) {
      continue;
    }
    shown_depths.push_back(depth);
    for (const auto& step : steps) {
      const int i = row_at_depth(step, depth);
      // A step without this depth adds no point; the curve then joins its neighbours.
      if (i >= 0) {
        gp << number_text(step.time_h) << ' ' << number_text(step.rows[i].numerical_C) << ' '
           << number_text(step.rows[i].closed_form_C) << '\n';
      }
    }
    gp << "\n\n";
  }
  gp << "EOD\n";

  // ---- Data: the difference over depth and time --------------------------
  double largest = 0;
  gp << "$difference << EOD\n";
  for (const auto& step : steps) {
    for (const auto& row : step.rows) {
      const double diff = row.numerical_C - row.closed_form_C;
      // With largest as the first argument, std::max keeps it when the difference is nan, so one
      // bad value does not spoil the colour scale.
      largest = std::max(largest, std::fabs(diff));
      gp << number_text(step.time_h) << ' ' << number_text(row.depth_cm) << ' ' << number_text(diff)
         << '\n';
    }
    gp << '\n';
  }
  gp << "EOD\n";
  // The colour range goes from -largest to largest, so that zero falls on the neutral middle of
  // the palette. A run without any difference would make that range empty, hence this small
  // stand-by width.
  if (largest == 0) {
    largest = 1e-3;
  }

  // Settings persist from panel to panel inside a multiplot, so the order of the panels matters.
  // Panel 2 replaces the ranges that profile_axes set, and panel 3 sets no x range or tics and
  // keeps those of panel 2, which gives both the same time axis.
  gp << "set multiplot title 'Soil temperature run: " << steps.size()
     << " steps to t = " << fixed(final_h, 2) << " h' font ',14'\n";

  // ---- Panel 1 ------------------------------------------------------------
  gp << "set origin 0,0.42\nset size 0.5,0.54\n"
     << "set title \"Profiles of "
     << day_and_hour(day_start).substr(0, day_and_hour(day_start).find(','))
     << " every 3 h: solid numerical, dashed closed form;\\nshaded: the day's numerical range, "
        "grey dashes: closed-form range\"\n"
     << profile_axes() << "set key outside right top title 'time of day'\n"
     << "plot ";
  // The day always holds a step, so the plot has at least one item.
  const char* separator = "";
  // The envelope comes first so that the curves are painted over the shading. The separator is
  // empty until something has been written, because gnuplot rejects a plot list that starts with a
  // comma.
  if (any_in_day) {
    gp << "$envelope using 2:1 with filledcurves closed fillcolor rgb '#d9d9d9' "
          "fillstyle solid 0.7 noborder title 'range',\\\n"
       << "  $envelope using 3:1 with lines dashtype 2 linecolor rgb '#808080' notitle,\\\n"
       << "  $envelope using 4:1 with lines dashtype 2 linecolor rgb '#808080' notitle";
    separator = ",\\\n  ";
  }
  for (std::size_t k = 0; k < profiles.size(); ++k) {
    const char* colour = profile_colours[k % std::size(profile_colours)];
    // Cuts the legend text out of the formatted time: "day 2, 03:00" leaves "03:00". This depends
    // on the comma and blank that day_and_hour writes.
    const std::string hour =
        day_and_hour(profiles[k]->time_h).substr(day_and_hour(profiles[k]->time_h).find(", ") + 2);
    // Columns are given as 2:1 and 3:1 because the data starts with depth, while the chart has
    // temperature across and depth down.
    gp << separator << "$profiles index " << k
       << " using 2:1 with linespoints pointtype 7 pointsize 0.6 "
       << "linewidth 2 linecolor rgb '" << colour << "' title '" << hour << "'"
       << ",\\\n  $profiles index " << k << " using 3:1 with lines dashtype 2 linewidth 1.5 "
       << "linecolor rgb '" << colour << "' notitle";
    separator = ",\\\n  ";
  }
  gp << "\n";

  // ---- Panel 2 ------------------------------------------------------------
  gp << "set origin 0.5,0.42\nset size 0.5,0.54\n"
     << "set title 'Temperature against time: solid numerical, dashed closed form'\n"
     << "set xlabel 'model time (h)'\nset ylabel 'temperature (°C)'\n"
     << "set xrange [0:" << number_text(std::max(final_h, 1.0)) << "]\nset xtics 12\n"
     << "set yrange [" << number_text(axis_low_C) << ":" << number_text(axis_high_C) << "]\n"
     << "set key outside right top title 'depth'\n"
     << "plot ";
  // k counts the blocks that were written, not the entries of series_depths_cm, so a skipped depth
  // moves the later ones to the next colour.
  for (std::size_t k = 0; k < shown_depths.size(); ++k) {
    const char* colour = series_colours[k % std::size(series_colours)];
    gp << (k > 0 ? ",\\\n  " : "") << "$series index " << k
       << " using 1:2 with lines linewidth 2 linecolor rgb '" << colour << "' title '"
       << number_text(shown_depths[k]) << " cm'"
       << ",\\\n  $series index " << k << " using 1:3 with lines dashtype 2 linewidth 1.5 "
       << "linecolor rgb '" << colour << "' notitle";
  }
  gp << "\n";

  // ---- Panel 3 ------------------------------------------------------------
  gp << "set origin 0,0\nset size 1,0.42\n"
     << "set title 'Numerical minus closed form over depth and time'\n"
     << "set xlabel 'model time (h)'\nset ylabel 'depth (cm)'\n"
     << "set yrange [" << number_text(run_constants::Zmax) << ":0]\n"
     << "set cbrange [" << number_text(-largest) << ":" << number_text(largest) << "]\n"
     << "set cblabel 'numerical − closed form (°C)'\n"
     << "set palette defined (0 '#2166ac', 0.5 '#f7f7f7', 1 '#b2182b')\n"
     << "unset key\nunset grid\n"
     << "plot $difference using 1:2:3 with image\n"
     << "unset multiplot\nset output\n";
  return gp.str();
}

// All frames read from one data block written once at the top. Each plot command adds a frame to
// the GIF, so the number of steps passed in is the number of frames; nothing is thinned here. The
// delay is in hundredths of a second: 8 shows a frame for 0.08 s.
std::string animation_script(const std::vector<StepRecord>& steps, const std::string& gif_name) {
  std::ostringstream gp;
  gp << "set encoding utf8\n"
     << "set terminal gif animate delay 8 optimize size 640,520\n"
     << "set output '" << gif_name << "'\n"
     << profile_axes() << "set key bottom right\n"
     << "$steps << EOD\n";
  for (const auto& step : steps) {
    for (const auto& row : step.rows) {
      gp << number_text(row.depth_cm) << ' ' << number_text(row.numerical_C) << ' '
         << number_text(row.closed_form_C) << '\n';
    }
    // The two blank lines make step k the data set with index k, as the plot commands below
    // expect.
    gp << "\n\n";
  }
  gp << "EOD\n";
  for (std::size_t k = 0; k < steps.size(); ++k) {
    gp << "set title '" << day_and_hour(steps[k].time_h) << "  (t = " << fixed(steps[k].time_h, 2)
       << " h)'\n"
       << "plot $steps index " << k
       << " using 2:1 with linespoints pointtype 7 linewidth 2 linecolor rgb '#d73027' "
          "title 'numerical', $steps index "
       << k
       << " using 3:1 with lines dashtype 2 linewidth 2 linecolor rgb '#4575b4' "
          "title 'closed form'\n";
  }
  // Closes the output, so that the GIF is complete before gnuplot goes on or exits.
  gp << "set output\n";
  return gp.str();
}
