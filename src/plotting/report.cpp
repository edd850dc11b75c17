#include "plotting/report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "model/soil_model.hpp"
#include "text/numbers.hpp"

namespace {

constexpr double hours_per_day = 24.0;
// The surface swings between Tmin and Tmax and the profiles below it stay
// inside; this much to spare keeps the curves off the frame.
constexpr double fixed_axis_margin_C = 2.0;
// Depths whose course over time the report shows: the written depths
// nearest these (cm).
constexpr double series_targets_cm[] = {1.0, 5.0, 9.0, 15.0};
// Hours between the profiles of the last day, and their number.
constexpr double profile_interval_h = 3.0;
constexpr int profiles_per_day = 8;
// Time samples of the series and the heat map at most. A long run (the lab
// may pass tens of thousands of steps) is drawn from bins of consecutive
// steps: the series by each bin's lowest and highest value, the heat map by
// each bin's largest difference, so that no peak is lost while report.gp
// stays at a few MB and gnuplot draws it in seconds.
constexpr std::size_t max_time_samples = 1500;
// Frames of profile.gif at most; a longer run shows every k-th step.
constexpr std::size_t max_animation_frames = 500;

// One colour per 3-hour slot of the day, 00:00 first, going round the hue
// circle: neighbouring times, 21:00 and 00:00 included, never look alike
// (any two lie at least 39 apart in CIELAB, ΔE*76).
const char* const profile_colours[profiles_per_day] = {
    "#1f4e9c",  // 00:00 blue
    "#9b45c2",  // 03:00 violet
    "#d01c8b",  // 06:00 magenta
    "#d7191c",  // 09:00 red
    "#f07f00",  // 12:00 orange
    "#a68a00",  // 15:00 ochre
    "#2e9a2e",  // 18:00 green
    "#1598a8",  // 21:00 teal
};
const char* const series_colours[] = {"#d73027", "#fc8d59", "#4575b4", "#1a9850"};

// A value for gnuplot's data blocks: what is not finite is missing.
std::string data_number(double value) {
  return std::isfinite(value) ? exact_number(value) : std::string("NaN");
}

// A depth for a legend: a few digits, without the noise of (i − 0.5)·dz.
std::string depth_text(double depth_cm) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", depth_cm);
  return text;
}

// Distance between written nodes (cm). The first node lies half a cell
// below the surface, which gives the spacing of a single row.
double row_spacing_cm(const std::vector<ProfileRow>& rows) {
  if (rows.size() >= 2) {
    const double spacing = rows[1].depth_cm - rows[0].depth_cm;
    if (spacing > 0 && std::isfinite(spacing)) {
      return spacing;
    }
  }
  if (!rows.empty() && rows[0].depth_cm > 0 && std::isfinite(rows[0].depth_cm)) {
    return 2 * rows[0].depth_cm;
  }
  return 1.0;
}

// gnuplot's tics of a time axis spanning span_h: a round number of hours or
// days giving at most 8 intervals; gnuplot's own choice below 3 h.
std::string time_tics(double span_h) {
  constexpr double steps_h[] = {1, 2, 3, 6, 12, 24, 48, 120, 240, 480, 1200, 2400, 4800, 12000};
  if (!(span_h >= 3)) {
    return "set xtics autofreq\n";
  }
  double tic_h = std::ceil(span_h / 8 / 24000) * 24000;
  for (const double step : steps_h) {
    if (span_h / step <= 8) {
      tic_h = step;
      break;
    }
  }
  return "set xtics " + exact_number(tic_h) + "\n";
}

// How the steps are grouped for the series and the heat map: count bins of
// per_bin consecutive steps (the last one may be shorter); spacing_h is the
// mean time between steps.
struct TimeBins {
  std::size_t per_bin = 1;
  std::size_t count = 0;
  double spacing_h = 1;
};

TimeBins time_bins(const std::vector<StepRecord>& steps) {
  TimeBins bins;
  const std::size_t n = steps.size();
  bins.per_bin = std::max<std::size_t>(1, (n + max_time_samples - 1) / max_time_samples);
  bins.count = (n + bins.per_bin - 1) / bins.per_bin;
  // A lone step is taken as the run's first, one step after time 0.
  const double spacing =
      n > 1 ? (steps.back().time_h - steps.front().time_h) / static_cast<double>(n - 1)
            : steps.front().time_h;
  bins.spacing_h = spacing > 0 && std::isfinite(spacing) ? spacing : 1.0;
  return bins;
}

// Indices of the written rows nearest the series targets, each once,
// shallowest first (a tie goes to the shallower row).
std::vector<std::size_t> series_rows(const std::vector<ProfileRow>& rows) {
  std::vector<std::size_t> chosen;
  if (rows.empty()) {
    return chosen;
  }
  for (const double target : series_targets_cm) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      if (std::fabs(rows[i].depth_cm - target) < std::fabs(rows[best].depth_cm - target)) {
        best = i;
      }
    }
    if (std::find(chosen.begin(), chosen.end(), best) == chosen.end()) {
      chosen.push_back(best);
    }
  }
  return chosen;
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

// Axis settings shared by every depth-against-temperature chart.
std::string profile_axes(AxisRange temperature, double bottom_cm) {
  return "set xlabel 'temperature (°C)'\n"
         "set ylabel 'depth (cm)'\n"
         "set xrange [" +
         exact_number(temperature.low) + ":" + exact_number(temperature.high) +
         "]\n"
         "set yrange [" +
         exact_number(bottom_cm) +
         ":0]\n"
         "set grid\n"
         // Short tic labels: a run that blew up still gets readable ones.
         "set format x '%.3g'\n";
}

}  // namespace

std::string day_and_hour(double time_h) {
  // Beyond this the minutes would not fit the integer they are counted in.
  constexpr double latest_shown_h = 1e9;
  if (!(time_h >= 0 && time_h <= latest_shown_h)) {
    return "day ?";
  }
  const double minutes_total = std::round(time_h * 60.0);
  const auto minutes = static_cast<long long>(minutes_total);
  const long long day = minutes / (24LL * 60) + 1;
  const long long hour = (minutes / 60) % 24;
  const long long minute = minutes % 60;
  char text[64];
  std::snprintf(text, sizeof text, "day %lld, %02lld:%02lld", day, hour, minute);
  return text;
}

std::string history_csv(const std::vector<StepRecord>& steps) {
  std::string out = "step,time_h,depth_cm,numerical_C,closed_form_C\n";
  for (const auto& step : steps) {
    const std::string prefix = std::to_string(step.step) + "," + exact_number(step.time_h) + ",";
    for (const auto& row : step.rows) {
      out += prefix + exact_number(row.depth_cm) + "," + exact_number(row.numerical_C) + "," +
             exact_number(row.closed_form_C) + "\n";
    }
  }
  return out;
}

AxisRange temperature_axis(std::span<const StepRecord> steps) {
  const AxisRange fixed_range{Tmin - fixed_axis_margin_C, Tmax + fixed_axis_margin_C};
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (const auto& step : steps) {
    for (const auto& row : step.rows) {
      for (const double value : {row.numerical_C, row.closed_form_C}) {
        if (std::isfinite(value)) {
          low = std::min(low, value);
          high = std::max(high, value);
        }
      }
    }
  }
  if (!(low <= high) || (low >= fixed_range.low && high <= fixed_range.high)) {
    return fixed_range;
  }
  // A twentieth of the span to spare, and at least 1 °C for a flat profile.
  const double margin = std::max((high - low) / 20, 1.0);
  return {low - margin, high + margin};
}

double column_bottom_cm(const std::vector<ProfileRow>& rows) {
  if (rows.empty() || !std::isfinite(rows.back().depth_cm)) {
    return 1.0;
  }
  return rows.back().depth_cm + row_spacing_cm(rows) / 2;
}

std::string report_script(const std::vector<StepRecord>& steps, const std::string& png_name) {
  if (steps.empty()) {
    return {};
  }
  const double first_h = steps.front().time_h;
  const double final_h = steps.back().time_h;
  // Every step is read with the last step's rows; a step whose rows differ
  // in number is left out of the per-depth panels.
  const std::vector<ProfileRow>& last_rows = steps.back().rows;
  const std::size_t depth_count = last_rows.size();
  const auto has_layout = [depth_count](const StepRecord& step) {
    return step.rows.size() == depth_count;
  };
  const AxisRange temperature = temperature_axis(steps);
  const double bottom_cm = column_bottom_cm(last_rows);
  const double dz_cm = row_spacing_cm(last_rows);
  const TimeBins bins = time_bins(steps);
  const std::size_t step_count = steps.size();
  const auto bin_end = [&](std::size_t bin) {
    return std::min(step_count, (bin + 1) * bins.per_bin);
  };

  std::ostringstream gp;
  gp << "set encoding utf8\n"
     << "set terminal pngcairo size 1500,1100 font 'DejaVu Sans,11'\n"
     << "set output '" << png_name << "'\n";

  // ---- Data: the last whole day's profiles and their envelope ------------
  // When no step lies in that day (a run joined late), the day of the last
  // step: the chart shows only steps of the day its title names.
  double day_start =
      std::max(hours_per_day, std::floor(final_h / hours_per_day) * hours_per_day) - hours_per_day;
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
    day_start = std::floor(final_h / hours_per_day) * hours_per_day;
    day_steps = steps_of_day(day_start);
  }
  // The step nearest each 3-hour mark, labelled with its own time. Steps
  // longer than 3 h serve several marks: each is drawn once, in the colour
  // of the mark nearest it, so that distinct profiles differ in colour.
  struct Profile {
    const StepRecord* step;
    int slot;  // index of the mark into profile_colours
  };
  std::vector<Profile> profiles;
  const auto distance_h = [day_start](const StepRecord* step, int slot) {
    return std::fabs(step->time_h - (day_start + slot * profile_interval_h));
  };
  for (int k = 0; k < profiles_per_day; ++k) {
    const StepRecord* step = nearest_step(day_steps, day_start + k * profile_interval_h);
    if (step == nullptr) {
      continue;
    }
    if (profiles.empty() || profiles.back().step != step) {
      profiles.push_back({step, k});
    } else if (distance_h(step, k) < distance_h(step, profiles.back().slot)) {
      profiles.back().slot = k;
    }
  }
  gp << "$profiles << EOD\n";
  for (const Profile& profile : profiles) {
    for (const auto& row : profile.step->rows) {
      gp << data_number(row.depth_cm) << ' ' << data_number(row.numerical_C) << ' '
         << data_number(row.closed_form_C) << '\n';
    }
    gp << "\n\n";
  }
  gp << "EOD\n";

  // Envelope of the day: per depth the lowest and highest finite
  // temperature over every step of the day, numerical and closed form
  // (infinite where a depth has none, which is written as missing).
  constexpr double infinity = std::numeric_limits<double>::infinity();
  std::vector<ProfileRow> low(depth_count), high(depth_count);
  for (std::size_t i = 0; i < depth_count; ++i) {
    low[i] = {last_rows[i].depth_cm, infinity, infinity};
    high[i] = {last_rows[i].depth_cm, -infinity, -infinity};
  }
  const auto widen = [](double value, double& lowest, double& highest) {
    if (std::isfinite(value)) {
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
  };
  bool any_in_day = false;
  for (const StepRecord* step : day_steps) {
    if (!has_layout(*step)) {
      continue;
    }
    for (std::size_t i = 0; i < depth_count; ++i) {
      const auto& row = step->rows[i];
      widen(row.numerical_C, low[i].numerical_C, high[i].numerical_C);
      widen(row.closed_form_C, low[i].closed_form_C, high[i].closed_form_C);
    }
    any_in_day = true;
  }
  // A closed outline: down along the minimum, back up along the maximum.
  // Without a step in the day there is no range to show.
  const bool envelope = any_in_day && depth_count > 0;
  if (envelope) {
    gp << "$envelope << EOD\n";
    for (std::size_t i = 0; i < depth_count; ++i) {
      gp << data_number(low[i].depth_cm) << ' ' << data_number(low[i].numerical_C) << ' '
         << data_number(low[i].closed_form_C) << ' ' << data_number(high[i].closed_form_C) << '\n';
    }
    for (std::size_t i = depth_count; i-- > 0;) {
      gp << data_number(high[i].depth_cm) << ' ' << data_number(high[i].numerical_C)
         << " NaN NaN\n";
    }
    gp << "EOD\n";
  }

  // ---- Data: temperature against time at a few depths --------------------
  // Per bin the steps of the lowest and the highest value, in time order,
  // for the numerical and the closed form each: columns time, numerical,
  // time, closed form. A bin of one step gives one row.
  const std::vector<std::size_t> shown_rows = series_rows(last_rows);
  gp << "$series << EOD\n";
  for (const std::size_t i : shown_rows) {
    for (std::size_t bin = 0; bin < bins.count; ++bin) {
      const std::size_t begin = bin * bins.per_bin;
      const std::size_t end = bin_end(bin);
      const auto extremes = [&](double ProfileRow::*field) {
        std::size_t lowest = end, highest = end;
        for (std::size_t s = begin; s < end; ++s) {
          if (!has_layout(steps[s]) || !std::isfinite(steps[s].rows[i].*field)) {
            continue;
          }
          const double value = steps[s].rows[i].*field;
          if (lowest == end || value < steps[lowest].rows[i].*field) {
            lowest = s;
          }
          if (highest == end || value > steps[highest].rows[i].*field) {
            highest = s;
          }
        }
        return std::make_pair(std::min(lowest, highest), std::max(lowest, highest));
      };
      const auto numerical = extremes(&ProfileRow::numerical_C);
      const auto closed_form = extremes(&ProfileRow::closed_form_C);
      const auto point = [&](std::size_t s, double ProfileRow::*field) {
        return s == end
                   ? std::string("NaN NaN")
                   : exact_number(steps[s].time_h) + ' ' + exact_number(steps[s].rows[i].*field);
      };
      gp << point(numerical.first, &ProfileRow::numerical_C) << ' '
         << point(closed_form.first, &ProfileRow::closed_form_C) << '\n';
      if (end - begin > 1) {
        gp << point(numerical.second, &ProfileRow::numerical_C) << ' '
           << point(closed_form.second, &ProfileRow::closed_form_C) << '\n';
      }
    }
    gp << "\n\n";
  }
  gp << "EOD\n";

  // ---- Data: the difference over depth and time --------------------------
  // One column per bin, centred on its steps, holding per depth the
  // difference of the largest magnitude in the bin. gnuplot's image needs
  // at least two samples each way: a single bin or depth is written as two
  // half-width samples of the same value, which cover the same cell.
  double largest = 0;
  std::vector<double> column(depth_count);
  const double bin_width_h = static_cast<double>(bins.per_bin) * bins.spacing_h;
  const auto write_column = [&](double time_h) {
    for (std::size_t i = 0; i < depth_count; ++i) {
      const double depth = last_rows[i].depth_cm;
      if (depth_count == 1) {
        gp << exact_number(time_h) << ' ' << data_number(depth - dz_cm / 4) << ' '
           << data_number(column[i]) << '\n';
        gp << exact_number(time_h) << ' ' << data_number(depth + dz_cm / 4) << ' '
           << data_number(column[i]) << '\n';
      } else {
        gp << exact_number(time_h) << ' ' << data_number(depth) << ' ' << data_number(column[i])
           << '\n';
      }
    }
    gp << '\n';
  };
  gp << "$difference << EOD\n";
  for (std::size_t bin = 0; bin < bins.count && depth_count > 0; ++bin) {
    std::fill(column.begin(), column.end(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t s = bin * bins.per_bin; s < bin_end(bin); ++s) {
      if (!has_layout(steps[s])) {
        continue;
      }
      for (std::size_t i = 0; i < depth_count; ++i) {
        const double diff = steps[s].rows[i].numerical_C - steps[s].rows[i].closed_form_C;
        if (std::isfinite(diff) && !(std::fabs(diff) <= std::fabs(column[i]))) {
          column[i] = diff;
          largest = std::max(largest, std::fabs(diff));
        }
      }
    }
    // Times from the mean spacing keep the columns evenly apart, as the
    // image needs, whatever the rounding of the written times.
    const double centre_h = first_h + (static_cast<double>(bin * bins.per_bin) +
                                       static_cast<double>(bins.per_bin - 1) / 2) *
                                          bins.spacing_h;
    if (bins.count == 1) {
      write_column(centre_h - bin_width_h / 4);
      write_column(centre_h + bin_width_h / 4);
    } else {
      write_column(centre_h);
    }
  }
  gp << "EOD\n";
  if (largest == 0) {
    largest = 1e-3;
  }

  // Time axes: the series from the first to the last step, the heat map to
  // the outer edges of its cells.
  const AxisRange series_time =
      step_count > 1 ? AxisRange{first_h, final_h}
                     : AxisRange{first_h - bins.spacing_h / 2, first_h + bins.spacing_h / 2};
  const AxisRange map_time{first_h - bins.spacing_h / 2, final_h + bins.spacing_h / 2};
  const std::string tics = time_tics(map_time.high - map_time.low);

  gp << "set multiplot title 'Soil temperature run: " << step_count
     << (step_count == 1 ? " step" : " steps") << " to t = " << fixed_number(final_h, 2)
     << " h' font ',14'\n";

  // ---- Panel 1 ------------------------------------------------------------
  const std::string day_name = day_and_hour(day_start);
  gp << "set origin 0,0.42\nset size 0.5,0.54\n"
     << "set title \"Profiles of " << day_name.substr(0, day_name.find(',')) << ' '
     << (bins.spacing_h <= profile_interval_h ? "every 3 h" : "at each step")
     << ": solid numerical, dashed closed form\"\n"
     << profile_axes(temperature, bottom_cm) << "set key outside right top title 'time of day'\n"
     << "plot ";
  // The day always holds a step, so the plot has at least one item unless
  // no depth is written (an empty plot then keeps the panel's axes). The
  // range is drawn first, under the profiles, and named last in the key.
  const char* separator = "";
  if (depth_count == 0) {
    profiles.clear();
    gp << "NaN notitle";
  }
  if (envelope) {
    gp << "$envelope using 2:1 with filledcurves closed fillcolor rgb '#d9d9d9' "
          "fillstyle solid 0.7 noborder notitle,\\\n"
       << "  $envelope using 3:1 with lines dashtype 2 linecolor rgb '#808080' notitle,\\\n"
       << "  $envelope using 4:1 with lines dashtype 2 linecolor rgb '#808080' notitle";
    separator = ",\\\n  ";
  }
  for (std::size_t k = 0; k < profiles.size(); ++k) {
    const char* colour = profile_colours[profiles[k].slot];
    const std::string when = day_and_hour(profiles[k].step->time_h);
    gp << separator << "$profiles index " << k
       << " using 2:1 with linespoints pointtype 7 pointsize 0.6 "
       << "linewidth 2 linecolor rgb '" << colour << "' title '" << when.substr(when.find(", ") + 2)
       << "'"
       << ",\\\n  $profiles index " << k << " using 3:1 with lines dashtype 2 linewidth 1.5 "
       << "linecolor rgb '" << colour << "' notitle";
    separator = ",\\\n  ";
  }
  if (envelope) {
    gp << separator
       << "keyentry with filledcurves fillcolor rgb '#d9d9d9' fillstyle solid 0.7 noborder "
          "title \"day's range\","
       << "\\\n  keyentry with lines dashtype 2 linecolor rgb '#808080' "
          "title \"closed-form range\"";
  }
  gp << "\n";

  // ---- Panel 2 ------------------------------------------------------------
  // A single sample is a point: filled numerical, open closed form.
  const bool lines = bins.count > 1;
  const char* numerical_style = lines ? "lines" : "points pointtype 7";
  const char* closed_form_style = lines ? "lines" : "points pointtype 6";
  gp << "set origin 0.5,0.42\nset size 0.5,0.54\n"
     << "set title 'Temperature against time: solid numerical, dashed closed form'\n"
     << "set xlabel 'model time (h)'\nset ylabel 'temperature (°C)'\nset format x '% h'\n"
     << "set xrange [" << exact_number(series_time.low) << ":" << exact_number(series_time.high)
     << "]\n"
     << tics << "set yrange [" << exact_number(temperature.low) << ":"
     << exact_number(temperature.high) << "]\n"
     << "set key outside right top title 'depth'\n"
     << "plot ";
  if (shown_rows.empty()) {
    gp << "NaN notitle";
  }
  for (std::size_t k = 0; k < shown_rows.size(); ++k) {
    const char* colour = series_colours[k % std::size(series_colours)];
    gp << (k > 0 ? ",\\\n  " : "") << "$series index " << k << " using 1:2 with " << numerical_style
       << " linewidth 2 linecolor rgb '" << colour << "' title '"
       << depth_text(last_rows[shown_rows[k]].depth_cm) << " cm'"
       << ",\\\n  $series index " << k << " using 3:4 with " << closed_form_style
       << " dashtype 2 linewidth 1.5 linecolor rgb '" << colour << "' notitle";
  }
  gp << "\n";

  // ---- Panel 3 ------------------------------------------------------------
  gp << "set origin 0,0\nset size 1,0.42\n"
     << "set title 'Numerical minus closed form over depth and time'\n"
     << "set xlabel 'model time (h)'\nset ylabel 'depth (cm)'\n"
     << "set xrange [" << exact_number(map_time.low) << ":" << exact_number(map_time.high) << "]\n"
     << "set yrange [" << exact_number(bottom_cm) << ":0]\n"
     << "set cbrange [" << exact_number(-largest) << ":" << exact_number(largest) << "]\n"
     << "set cblabel 'numerical − closed form (°C)'\n"
     << "set palette defined (0 '#2166ac', 0.5 '#f7f7f7', 1 '#b2182b')\n"
     << "unset key\nunset grid\n"
     << "plot " << (depth_count > 0 ? "$difference using 1:2:3 with image" : "NaN notitle")
     << "\nunset multiplot\nset output\n";
  return gp.str();
}

std::string animation_script(const std::vector<StepRecord>& steps, const std::string& gif_name) {
  if (steps.empty()) {
    return {};
  }
  // Every k-th step, the last one always among them.
  const std::size_t stride = (steps.size() + max_animation_frames - 1) / max_animation_frames;
  std::vector<const StepRecord*> frames;
  for (std::size_t k = (steps.size() - 1) % stride; k < steps.size(); k += stride) {
    frames.push_back(&steps[k]);
  }
  std::ostringstream gp;
  gp << "set encoding utf8\n"
     << "set terminal gif animate delay 8 optimize size 640,520\n"
     << "set output '" << gif_name << "'\n"
     << profile_axes(temperature_axis(steps), column_bottom_cm(steps.back().rows))
     << "set key bottom right\n"
     << "$steps << EOD\n";
  for (const StepRecord* step : frames) {
    for (const auto& row : step->rows) {
      gp << data_number(row.depth_cm) << ' ' << data_number(row.numerical_C) << ' '
         << data_number(row.closed_form_C) << '\n';
    }
    gp << "\n\n";
  }
  gp << "EOD\n";
  for (std::size_t k = 0; k < frames.size(); ++k) {
    gp << "set title '" << day_and_hour(frames[k]->time_h)
       << "  (t = " << fixed_number(frames[k]->time_h, 2) << " h)'\n"
       << "plot $steps index " << k
       << " using 2:1 with linespoints pointtype 7 linewidth 2 linecolor rgb '#d73027' "
          "title 'numerical', $steps index "
       << k
       << " using 3:1 with lines dashtype 2 linewidth 2 linecolor rgb '#4575b4' "
          "title 'closed form'\n";
  }
  gp << "set output\n";
  return gp.str();
}
