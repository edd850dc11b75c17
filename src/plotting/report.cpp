#include "plotting/report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "model/standard_case.hpp"
#include "plotting/gnuplot_script.hpp"
#include "text/numbers.hpp"

namespace {

constexpr double hours_per_day = 24.0;
// The surface swings between its lowest and highest and the profiles below it stay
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
         // The other panels' tic format: a run that blew up reads 1.5×10^57
         // here as there; labels that long are slanted so as not to touch.
         "set format x '% h'\n" +
         (std::max(std::fabs(temperature.low), std::fabs(temperature.high)) >= 1e6
              ? "set xtics rotate by -30\n"
              : "set xtics norotate\n");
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

AxisRange temperature_axis(std::span<const StepRecord> steps) {
  const AxisRange fixed_range{standard::surface_min_C - fixed_axis_margin_C,
                              standard::surface_max_C + fixed_axis_margin_C};
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  const auto widen_to = [&](double value) {
    if (std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  };
  for (const auto& step : steps) {
    widen_to(step.surface_C);
    for (const auto& row : step.rows) {
      widen_to(row.numerical_C);
      widen_to(row.closed_form_C);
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

namespace {

// A run as the report reads it. Every step is read with the last step's
// rows; a step whose rows differ in number is left out of the per-depth
// panels.
struct ReportRun {
  const std::vector<StepRecord>& steps;
  const std::vector<ProfileRow>& last_rows;
  std::size_t depth_count;
  AxisRange temperature;
  double bottom_cm;
  double dz_cm;
  TimeBins bins;
  // Height of the top panels (fraction of the picture): less when the title
  // has more lines than its usual two.
  double top_size = 0.54;

  explicit ReportRun(const std::vector<StepRecord>& all, int extra_title_lines = 0)
      : steps(all),
        last_rows(all.back().rows),
        depth_count(last_rows.size()),
        temperature(temperature_axis(all)),
        bottom_cm(column_bottom_cm(last_rows)),
        dz_cm(row_spacing_cm(last_rows)),
        bins(time_bins(all)),
        top_size(0.54 - 0.025 * extra_title_lines) {}

  double first_h() const { return steps.front().time_h; }
  double final_h() const { return steps.back().time_h; }
  bool has_layout(const StepRecord& step) const { return step.rows.size() == depth_count; }
  std::size_t bin_begin(std::size_t bin) const { return bin * bins.per_bin; }
  std::size_t bin_end(std::size_t bin) const {
    return std::min(steps.size(), (bin + 1) * bins.per_bin);
  }
};

// One profile as a data block's index: depth, numerical, closed form per
// row, and the two blank lines that end an index.
void write_profile_rows(std::ostream& gp, const std::vector<ProfileRow>& rows) {
  for (const auto& row : rows) {
    gp << data_number(row.depth_cm) << ' ' << data_number(row.numerical_C) << ' '
       << data_number(row.closed_form_C) << '\n';
  }
  gp << "\n\n";
}

// ---- The last whole day ------------------------------------------------

// The day the profiles panel shows: where it starts and its steps.
struct ShownDay {
  double start_h = 0;
  std::vector<const StepRecord*> steps;
};

std::vector<const StepRecord*> steps_of_day(const std::vector<StepRecord>& steps, double start_h) {
  std::vector<const StepRecord*> in_day;
  for (const auto& step : steps) {
    if (step.time_h >= start_h - 1e-9 && step.time_h <= start_h + hours_per_day + 1e-9) {
      in_day.push_back(&step);
    }
  }
  return in_day;
}

// The last whole day. When no step lies in it (a run joined late), the day
// of the last step: the chart shows only steps of the day its title names.
ShownDay last_whole_day(const std::vector<StepRecord>& steps) {
  const double final_h = steps.back().time_h;
  ShownDay day;
  day.start_h =
      std::max(hours_per_day, std::floor(final_h / hours_per_day) * hours_per_day) - hours_per_day;
  day.steps = steps_of_day(steps, day.start_h);
  if (day.steps.empty()) {
    day.start_h = std::floor(final_h / hours_per_day) * hours_per_day;
    day.steps = steps_of_day(steps, day.start_h);
  }
  return day;
}

// A profile drawn for the day, in the colour of its 3-hour mark.
struct Profile {
  const StepRecord* step;
  int slot;  // index of the mark into profile_colours
};

// The step nearest each 3-hour mark, labelled with its own time. Steps
// longer than 3 h serve several marks: each is drawn once, in the colour of
// the mark nearest it, so that distinct profiles differ in colour.
std::vector<Profile> day_profiles(const ShownDay& day) {
  std::vector<Profile> profiles;
  const auto distance_h = [&day](const StepRecord* step, int slot) {
    return std::fabs(step->time_h - (day.start_h + slot * profile_interval_h));
  };
  for (int k = 0; k < profiles_per_day; ++k) {
    const StepRecord* step = nearest_step(day.steps, day.start_h + k * profile_interval_h);
    if (step == nullptr) {
      continue;
    }
    if (profiles.empty() || profiles.back().step != step) {
      profiles.push_back({step, k});
    } else if (distance_h(step, k) < distance_h(step, profiles.back().slot)) {
      profiles.back().slot = k;
    }
  }
  return profiles;
}

void write_profiles_block(std::ostream& gp, const std::vector<Profile>& profiles) {
  gp << "$profiles << EOD\n";
  for (const Profile& profile : profiles) {
    // A known surface temperature starts the profile at the surface itself.
    if (std::isfinite(profile.step->surface_C)) {
      const double surface = profile.step->surface_C;
      gp << "0 " << data_number(surface) << ' ' << data_number(surface) << '\n';
    }
    write_profile_rows(gp, profile.step->rows);
  }
  gp << "EOD\n";
}

// Per depth the lowest and highest finite temperature over every step of
// the day, numerical and closed form (infinite where a depth has none,
// which is written as missing).
struct Envelope {
  std::vector<ProfileRow> low;
  std::vector<ProfileRow> high;
  // Without a step of the day, or without depths, there is no range to show.
  bool drawn = false;
};

void widen(double value, double& lowest, double& highest) {
  if (std::isfinite(value)) {
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
}

Envelope day_envelope(const ReportRun& run, const ShownDay& day) {
  constexpr double infinity = std::numeric_limits<double>::infinity();
  Envelope envelope;
  for (const auto& row : run.last_rows) {
    envelope.low.push_back({row.depth_cm, infinity, infinity});
    envelope.high.push_back({row.depth_cm, -infinity, -infinity});
  }
  bool any_in_day = false;
  for (const StepRecord* step : day.steps) {
    if (!run.has_layout(*step)) {
      continue;
    }
    for (std::size_t i = 0; i < run.depth_count; ++i) {
      const auto& row = step->rows[i];
      widen(row.numerical_C, envelope.low[i].numerical_C, envelope.high[i].numerical_C);
      widen(row.closed_form_C, envelope.low[i].closed_form_C, envelope.high[i].closed_form_C);
    }
    any_in_day = true;
  }
  envelope.drawn = any_in_day && run.depth_count > 0;
  return envelope;
}

// A closed outline: down along the minimum, back up along the maximum; the
// closed form's two bounds ride along on the way down.
void write_envelope_block(std::ostream& gp, const Envelope& envelope) {
  if (!envelope.drawn) {
    return;
  }
  gp << "$envelope << EOD\n";
  for (std::size_t i = 0; i < envelope.low.size(); ++i) {
    const ProfileRow& low = envelope.low[i];
    gp << data_number(low.depth_cm) << ' ' << data_number(low.numerical_C) << ' '
       << data_number(low.closed_form_C) << ' ' << data_number(envelope.high[i].closed_form_C)
       << '\n';
  }
  for (std::size_t i = envelope.high.size(); i-- > 0;) {
    gp << data_number(envelope.high[i].depth_cm) << ' ' << data_number(envelope.high[i].numerical_C)
       << " NaN NaN\n";
  }
  gp << "EOD\n";
}

// ---- Temperature against time at a few depths ------------------------------

// Steps of the lowest and the highest finite value of field at row among
// steps [begin, end), in time order; end for none.
std::pair<std::size_t, std::size_t> bin_extremes(const ReportRun& run, std::size_t row,
                                                 std::size_t begin, std::size_t end,
                                                 double ProfileRow::*field) {
  const auto& steps = run.steps;
  std::size_t lowest = end, highest = end;
  for (std::size_t s = begin; s < end; ++s) {
    if (!run.has_layout(steps[s]) || !std::isfinite(steps[s].rows[row].*field)) {
      continue;
    }
    const double value = steps[s].rows[row].*field;
    if (lowest == end || value < steps[lowest].rows[row].*field) {
      lowest = s;
    }
    if (highest == end || value > steps[highest].rows[row].*field) {
      highest = s;
    }
  }
  return std::make_pair(std::min(lowest, highest), std::max(lowest, highest));
}

// "time value" of step s at row, or a missing point when s is end.
std::string series_point(const ReportRun& run, std::size_t row, std::size_t s, std::size_t end,
                         double ProfileRow::*field) {
  return s == end ? std::string("NaN NaN")
                  : exact_number(run.steps[s].time_h) + ' ' +
                        exact_number(run.steps[s].rows[row].*field);
}

// Per bin the steps of the lowest and the highest value, in time order, for
// the numerical and the closed form each: columns time, numerical, time,
// closed form. A bin of one step gives one row.
void write_series_bin(std::ostream& gp, const ReportRun& run, std::size_t row, std::size_t bin) {
  const std::size_t begin = run.bin_begin(bin);
  const std::size_t end = run.bin_end(bin);
  const auto numerical = bin_extremes(run, row, begin, end, &ProfileRow::numerical_C);
  const auto closed_form = bin_extremes(run, row, begin, end, &ProfileRow::closed_form_C);
  gp << series_point(run, row, numerical.first, end, &ProfileRow::numerical_C) << ' '
     << series_point(run, row, closed_form.first, end, &ProfileRow::closed_form_C) << '\n';
  if (end - begin > 1) {
    gp << series_point(run, row, numerical.second, end, &ProfileRow::numerical_C) << ' '
       << series_point(run, row, closed_form.second, end, &ProfileRow::closed_form_C) << '\n';
  }
}

// One index per shown depth.
void write_series_block(std::ostream& gp, const ReportRun& run,
                        const std::vector<std::size_t>& shown_rows) {
  gp << "$series << EOD\n";
  for (const std::size_t row : shown_rows) {
    for (std::size_t bin = 0; bin < run.bins.count; ++bin) {
      write_series_bin(gp, run, row, bin);
    }
    gp << "\n\n";
  }
  gp << "EOD\n";
}

// ---- The difference over depth and time ------------------------------------

// Per depth the difference of the largest magnitude among the bin's steps
// (NaN where none is finite); largest grows to the largest magnitude seen.
void bin_differences(const ReportRun& run, std::size_t bin, std::vector<double>& column,
                     double& largest) {
  std::fill(column.begin(), column.end(), std::numeric_limits<double>::quiet_NaN());
  for (std::size_t s = run.bin_begin(bin); s < run.bin_end(bin); ++s) {
    const StepRecord& step = run.steps[s];
    if (!run.has_layout(step)) {
      continue;
    }
    for (std::size_t i = 0; i < run.depth_count; ++i) {
      const double diff = step.rows[i].numerical_C - step.rows[i].closed_form_C;
      if (std::isfinite(diff) && !(std::fabs(diff) <= std::fabs(column[i]))) {
        column[i] = diff;
        largest = std::max(largest, std::fabs(diff));
      }
    }
  }
}

// One column of the image at time_h. gnuplot's image needs at least two
// samples each way: a single depth is written as two half-width samples of
// the same value, which cover the same cell.
void write_difference_column(std::ostream& gp, const ReportRun& run, double time_h,
                             const std::vector<double>& column) {
  for (std::size_t i = 0; i < run.depth_count; ++i) {
    const double depth = run.last_rows[i].depth_cm;
    if (run.depth_count == 1) {
      gp << exact_number(time_h) << ' ' << data_number(depth - run.dz_cm / 4) << ' '
         << data_number(column[i]) << '\n';
      gp << exact_number(time_h) << ' ' << data_number(depth + run.dz_cm / 4) << ' '
         << data_number(column[i]) << '\n';
    } else {
      gp << exact_number(time_h) << ' ' << data_number(depth) << ' ' << data_number(column[i])
         << '\n';
    }
  }
  gp << '\n';
}

// One column per bin, centred on its steps (a single bin, like a single
// depth, as two half-width samples). Returns the largest magnitude written,
// which sets the colour scale: 1e-3 when every difference is 0.
double write_difference_block(std::ostream& gp, const ReportRun& run) {
  const TimeBins& bins = run.bins;
  double largest = 0;
  std::vector<double> column(run.depth_count);
  const double bin_width_h = static_cast<double>(bins.per_bin) * bins.spacing_h;
  gp << "$difference << EOD\n";
  for (std::size_t bin = 0; bin < bins.count && run.depth_count > 0; ++bin) {
    bin_differences(run, bin, column, largest);
    // Times from the mean spacing keep the columns evenly apart, as the
    // image needs, whatever the rounding of the written times.
    const double centre_h = run.first_h() + (static_cast<double>(run.bin_begin(bin)) +
                                             static_cast<double>(bins.per_bin - 1) / 2) *
                                                bins.spacing_h;
    if (bins.count == 1) {
      write_difference_column(gp, run, centre_h - bin_width_h / 4, column);
      write_difference_column(gp, run, centre_h + bin_width_h / 4, column);
    } else {
      write_difference_column(gp, run, centre_h, column);
    }
  }
  gp << "EOD\n";
  return largest == 0 ? 1e-3 : largest;
}

// ---- The panels ------------------------------------------------------------

void write_run_title(std::ostream& gp, const ReportRun& run, const std::string& case_line) {
  const std::size_t step_count = run.steps.size();
  const std::string title = "Soil temperature run: " + std::to_string(step_count) +
                            (step_count == 1 ? " step" : " steps") +
                            " to t = " + fixed_number(run.final_h(), 2) + " h";
  if (case_line.empty()) {
    gp << "set multiplot title " << gnuplot_string(title) << " font ',14'\n";
    return;
  }
  // The case's line, and a line on what makes it inaccurate where it is not.
  std::vector<std::string> lines = {title};
  std::size_t from = 0;
  for (std::size_t end; (end = case_line.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(case_line.substr(from, end - from));
  }
  lines.push_back(case_line.substr(from));
  gp << "set multiplot title " << gnuplot_lines(lines) << " font ',13'\n";
}

// The day's range, drawn first so that it lies under the profiles.
void write_envelope_items(std::ostream& gp) {
  gp << "$envelope using 2:1 with filledcurves closed fillcolor rgb '#d9d9d9' "
        "fillstyle solid 0.7 noborder notitle,\\\n"
     << "  $envelope using 3:1 with lines dashtype 2 linecolor rgb '#808080' notitle,\\\n"
     << "  $envelope using 4:1 with lines dashtype 2 linecolor rgb '#808080' notitle";
}

// Each profile solid (numerical, named by its time of day) and dashed
// (closed form) in its mark's colour.
void write_profile_items(std::ostream& gp, const std::vector<Profile>& profiles,
                         const char* separator) {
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
}

// The range's entries, named last in the key, after the range's own items.
void write_envelope_key(std::ostream& gp) {
  gp << ",\\\n  "
     << "keyentry with filledcurves fillcolor rgb '#d9d9d9' fillstyle solid 0.7 noborder "
        "title \"day's range\","
     << "\\\n  keyentry with lines dashtype 2 linecolor rgb '#808080' "
        "title \"closed-form range\"";
}

// Top left: the day's profiles at the steps nearest every 3 h (or at each
// step) over its range; the legend gives each one's own time.
void profiles_panel(std::ostream& gp, const ReportRun& run, const ShownDay& day,
                    const std::vector<Profile>& profiles, const Envelope& envelope) {
  const std::string day_name = day_and_hour(day.start_h);
  gp << "set origin 0,0.42\nset size 0.5," << run.top_size << "\n"
     << "set title \"Profiles of " << day_name.substr(0, day_name.find(',')) << ' '
     << (run.bins.spacing_h <= profile_interval_h ? "at the steps nearest every 3 h"
                                                  : "at each step")
     << "\\nsolid numerical, dashed closed form\"\n"
     << profile_axes(run.temperature, run.bottom_cm)
     << "set key outside right top title 'time of day'\n"
     << "plot ";
  // The day always holds a step, so the plot has at least one item unless
  // no depth is written (an empty plot then keeps the panel's axes).
  if (run.depth_count == 0) {
    gp << "NaN notitle\n";
    return;
  }
  const char* separator = "";
  if (envelope.drawn) {
    write_envelope_items(gp);
    separator = ",\\\n  ";
  }
  write_profile_items(gp, profiles, separator);
  if (envelope.drawn) {
    write_envelope_key(gp);
  }
  gp << "\n";
}

// Top right: temperature against time at the shown depths. A single sample
// is a point: filled numerical, open closed form.
void series_panel(std::ostream& gp, const ReportRun& run,
                  const std::vector<std::size_t>& shown_rows, AxisRange time,
                  const std::string& tics) {
  const bool lines = run.bins.count > 1;
  const char* numerical_style = lines ? "lines" : "points pointtype 7";
  const char* closed_form_style = lines ? "lines" : "points pointtype 6";
  gp << "set origin 0.5,0.42\nset size 0.5," << run.top_size << "\n"
     << "set title 'Temperature against time: solid numerical, dashed closed form'\n"
     << "set xlabel 'model time (h)'\nset ylabel 'temperature (°C)'\nset format x '% h'\n"
     << "set xtics norotate\n"
     << "set xrange [" << exact_number(time.low) << ":" << exact_number(time.high) << "]\n"
     << tics << "set yrange [" << exact_number(run.temperature.low) << ":"
     << exact_number(run.temperature.high) << "]\n"
     << "set key outside right top title 'depth'\n"
     << "plot ";
  if (shown_rows.empty()) {
    gp << "NaN notitle";
  }
  for (std::size_t k = 0; k < shown_rows.size(); ++k) {
    const char* colour = series_colours[k % std::size(series_colours)];
    gp << (k > 0 ? ",\\\n  " : "") << "$series index " << k << " using 1:2 with " << numerical_style
       << " linewidth 2 linecolor rgb '" << colour << "' title '"
       << depth_text(run.last_rows[shown_rows[k]].depth_cm) << " cm'"
       << ",\\\n  $series index " << k << " using 3:4 with " << closed_form_style
       << " dashtype 2 linewidth 1.5 linecolor rgb '" << colour << "' notitle";
  }
  gp << "\n";
}

// Bottom: numerical minus closed form over depth and time, on a colour scale
// symmetric about 0 that reaches largest.
void difference_heat_map(std::ostream& gp, const ReportRun& run, AxisRange time, double largest) {
  gp << "set origin 0,0\nset size 1,0.42\n"
     << "set title 'Numerical minus closed form over depth and time'\n"
     << "set xlabel 'model time (h)'\nset ylabel 'depth (cm)'\n"
     << "set xrange [" << exact_number(time.low) << ":" << exact_number(time.high) << "]\n"
     << "set yrange [" << exact_number(run.bottom_cm) << ":0]\n"
     << "set cbrange [" << exact_number(-largest) << ":" << exact_number(largest) << "]\n"
     << "set cblabel 'numerical − closed form (°C)'\n"
     << "set palette defined (0 '#2166ac', 0.5 '#f7f7f7', 1 '#b2182b')\n"
     << "unset key\nunset grid\n"
     << "plot " << (run.depth_count > 0 ? "$difference using 1:2:3 with image" : "NaN notitle")
     << "\nunset multiplot\nset output\n";
}

// Time axes: the series from the first to the last step (a lone step in
// the middle of its own spacing), the heat map to the outer edges of its
// cells.
AxisRange series_time_axis(const ReportRun& run) {
  const double half_step_h = run.bins.spacing_h / 2;
  return run.steps.size() > 1 ? AxisRange{run.first_h(), run.final_h()}
                              : AxisRange{run.first_h() - half_step_h, run.first_h() + half_step_h};
}

AxisRange map_time_axis(const ReportRun& run) {
  return {run.first_h() - run.bins.spacing_h / 2, run.final_h() + run.bins.spacing_h / 2};
}

}  // namespace

std::string report_script(const std::vector<StepRecord>& steps, const std::string& png_name,
                          const ReportOptions& options) {
  const std::string& case_line = options.case_line;
  if (steps.empty()) {
    return {};
  }
  const ReportRun run(steps,
                      static_cast<int>(std::count(case_line.begin(), case_line.end(), '\n')));
  const ShownDay day = last_whole_day(steps);
  const std::vector<Profile> profiles = day_profiles(day);
  const Envelope envelope = day_envelope(run, day);
  const std::vector<std::size_t> shown_rows = series_rows(run.last_rows);

  std::ostringstream gp;
  gp << script_start(
      {"The run's report", "pngcairo size 1500,1100 font 'DejaVu Sans,11'", png_name});
  write_profiles_block(gp, profiles);
  write_envelope_block(gp, envelope);
  write_series_block(gp, run, shown_rows);
  const double largest = write_difference_block(gp, run);

  const AxisRange map_time = map_time_axis(run);
  write_run_title(gp, run, case_line);
  profiles_panel(gp, run, day, profiles, envelope);
  series_panel(gp, run, shown_rows, series_time_axis(run), time_tics(map_time.high - map_time.low));
  difference_heat_map(gp, run, map_time, largest);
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
  gp << script_start(
      {"The profile over the run", "gif animate delay 8 optimize size 640,520", gif_name});
  gp << profile_axes(temperature_axis(steps), column_bottom_cm(steps.back().rows))
     << "set key bottom right\n"
     << "$steps << EOD\n";
  for (const StepRecord* step : frames) {
    write_profile_rows(gp, step->rows);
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
