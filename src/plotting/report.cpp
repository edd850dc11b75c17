#include "plotting/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <sstream>

#include "model/standard_case.hpp"
#include "plotting/gnuplot_script.hpp"
#include "text/numbers.hpp"

namespace {

constexpr double hours_per_day = 24.0;
constexpr double infinity = std::numeric_limits<double>::infinity();
// The surface swings between its lowest and highest and the profiles below it stay
// inside; this much to spare keeps the curves off the frame.
constexpr double fixed_axis_margin_C = 2.0;
// Depths whose course over time the report shows unless the run names its
// own: the written depths nearest these (cm).
constexpr double default_series_cm[] = {1.0, 5.0, 9.0, 15.0};
// Profiles drawn over the shown period, one every eighth of it.
constexpr int profiles_per_period = 8;
// A run longer than this is drawn against days rather than hours (h).
constexpr double longest_in_hours_h = 3 * hours_per_day;
// Time samples of the series and the heat map at most. A long run (the lab
// may pass tens of thousands of steps) is drawn from bins of consecutive
// steps: the series by each bin's lowest and highest value, the heat map by
// each bin's largest difference, so that no peak is lost while report.gp
// stays at a few MB and gnuplot draws it in seconds.
constexpr std::size_t max_time_samples = 1500;
// Depth samples of the heat map at most (see DepthRows).
constexpr std::size_t max_depth_samples = 1000;
// Frames of profile.gif at most; a longer run shows every k-th step.
constexpr std::size_t max_animation_frames = 500;

// One colour per eighth of the period (for the day, per 3 hours from
// 00:00), going round the hue circle: neighbouring times, the last and the
// first included, never look alike (any two lie at least 39 apart in
// CIELAB, ΔE*76).
const char* const profile_colours[profiles_per_period] = {
    "#1f4e9c",  // 1st eighth (00:00) blue
    "#9b45c2",  // 2nd (03:00) violet
    "#d01c8b",  // 3rd (06:00) magenta
    "#d7191c",  // 4th (09:00) red
    "#f07f00",  // 5th (12:00) orange
    "#a68a00",  // 6th (15:00) ochre
    "#2e9a2e",  // 7th (18:00) green
    "#1598a8",  // 8th (21:00) teal
};
const char* const series_colours[] = {"#d73027", "#fc8d59", "#4575b4", "#1a9850"};
// The 0 °C line and the faces between layers: thin, so that they mark the
// axes without hiding a curve.
constexpr const char* freezing_colour = "#2b6cb0";
constexpr const char* interface_colour = "#505050";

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

// The lowest and highest finite value seen; empty before the first.
struct Extent {
  double low = infinity;
  double high = -infinity;

  void widen(double value) {
    if (std::isfinite(value)) {
      low = std::min(low, value);
      high = std::max(high, value);
    }
  }
  void widen(const Extent& other) {
    widen(other.low);
    widen(other.high);
  }
  bool empty() const { return !(low <= high); }
  // Values on both sides of 0, which a 0 °C line then separates.
  bool crosses_zero() const { return low < 0 && high > 0; }
};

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

// A step's bottom face when the step knows it and it lies below the
// deepest written row, else nan.
double known_bottom_cm(const StepRecord& step) {
  const bool known = std::isfinite(step.bottom_C) && std::isfinite(step.bottom_cm) &&
                     (step.rows.empty() || step.bottom_cm > step.rows.back().depth_cm);
  return known ? step.bottom_cm : std::numeric_limits<double>::quiet_NaN();
}

// The first of the round steps that cuts span into at most 8 intervals;
// past the last of them, a whole multiple of beyond.
double round_tic(double span, std::span<const double> steps, double beyond) {
  for (const double step : steps) {
    if (span / step <= 8) {
      return step;
    }
  }
  return std::ceil(span / 8 / beyond) * beyond;
}

// gnuplot's tics of a time axis spanning span_h, in hours: a round number
// of hours giving at most 8 intervals; gnuplot's own choice below 3 h.
std::string hour_tics(double span_h) {
  constexpr double steps_h[] = {1, 2, 3, 6, 12, 24, 48, 120, 240, 480, 1200, 2400, 4800, 12000};
  if (!(span_h >= 3)) {
    return "set xtics autofreq\n";
  }
  return "set xtics " + exact_number(round_tic(span_h, steps_h, 24000)) + "\n";
}

// The same in days, for a span of more than three: half a day or a round
// number of days.
std::string day_tics(double span_d) {
  constexpr double steps_d[] = {0.5, 1, 2, 5, 10, 20, 30, 50, 100, 200, 500, 1000};
  return "set xtics " + exact_number(round_tic(span_d, steps_d, 1000)) + "\n";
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

// Indices of the written rows nearest each target depth, each once, in the
// targets' order (a tie goes to the shallower row).
std::vector<std::size_t> series_rows(const std::vector<ProfileRow>& rows,
                                     const std::vector<double>& targets_cm) {
  std::vector<std::size_t> chosen;
  if (rows.empty()) {
    return chosen;
  }
  for (const double target : targets_cm) {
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

// Axis settings shared by every depth-against-value chart: value along x,
// depth down from 0 to bottom_cm.
std::string depth_axes(const std::string& value_label, AxisRange value, double bottom_cm) {
  return "set xlabel " + gnuplot_string(value_label) +
         "\n"
         "set ylabel 'depth (cm)'\n"
         "set xrange [" +
         exact_number(value.low) + ":" + exact_number(value.high) +
         "]\n"
         "set yrange [" +
         exact_number(bottom_cm) +
         ":0]\n"
         "set grid\n"
         "set xtics autofreq\n"
         // The other panels' tic format: a run that blew up reads 1.5×10^57
         // here as there; labels that long are slanted so as not to touch.
         "set format x '% h'\n" +
         (std::max(std::fabs(value.low), std::fabs(value.high)) >= 1e6 ? "set xtics rotate by -30\n"
                                                                       : "set xtics norotate\n");
}

std::string profile_axes(AxisRange temperature, double bottom_cm) {
  return depth_axes("temperature (°C)", temperature, bottom_cm);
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
  Extent seen;
  for (const auto& step : steps) {
    seen.widen(step.surface_C);
    seen.widen(step.bottom_C);
    for (const auto& row : step.rows) {
      seen.widen(row.numerical_C);
      seen.widen(row.closed_form_C);
    }
  }
  if (seen.empty() || (seen.low >= fixed_range.low && seen.high <= fixed_range.high)) {
    return fixed_range;
  }
  // A twentieth of the span to spare, and at least 1 °C for a flat profile.
  const double margin = std::max((seen.high - seen.low) / 20, 1.0);
  return {seen.low - margin, seen.high + margin};
}

double column_bottom_cm(const std::vector<ProfileRow>& rows) {
  if (rows.empty() || !std::isfinite(rows.back().depth_cm)) {
    return 1.0;
  }
  return rows.back().depth_cm + row_spacing_cm(rows) / 2;
}

namespace {

// Where a panel lies in the picture, as fractions of it.
struct Frame {
  double x = 0, y = 0, width = 1, height = 1;
};

std::string place(const Frame& frame) {
  return "set origin " + exact_number(frame.x) + "," + exact_number(frame.y) + "\nset size " +
         exact_number(frame.width) + "," + exact_number(frame.height) + "\n";
}

// A run as the report reads it. Every step is read with the last step's
// rows; a step whose rows differ in number is left out of the per-depth
// panels.
struct ReportRun {
  const std::vector<StepRecord>& steps;
  const ReportOptions& options;
  const std::vector<ProfileRow>& last_rows;
  std::size_t depth_count;
  AxisRange temperature;
  // The column's bottom face when the run knows it, else where the deepest
  // written cell ends.
  double bottom_cm;
  double dz_cm;
  TimeBins bins;
  // Height of the top panels (fraction of the picture): less when the title
  // has more lines than its usual two.
  double top_size = 0.54;

  ReportRun(const std::vector<StepRecord>& all, const ReportOptions& given)
      : steps(all),
        options(given),
        last_rows(all.back().rows),
        depth_count(last_rows.size()),
        temperature(temperature_axis(all)),
        bottom_cm(std::isfinite(known_bottom_cm(all.back())) ? known_bottom_cm(all.back())
                                                             : column_bottom_cm(last_rows)),
        dz_cm(row_spacing_cm(last_rows)),
        bins(time_bins(all)),
        top_size(0.54 - 0.025 * static_cast<double>(std::count(given.case_line.begin(),
                                                               given.case_line.end(), '\n'))) {}

  double first_h() const { return steps.front().time_h; }
  double final_h() const { return steps.back().time_h; }
  bool has_layout(const StepRecord& step) const { return step.rows.size() == depth_count; }
  std::size_t bin_begin(std::size_t bin) const { return bin * bins.per_bin; }
  std::size_t bin_end(std::size_t bin) const {
    return std::min(steps.size(), (bin + 1) * bins.per_bin);
  }
};

// Depth, numerical and closed form of each row.
void write_rows(std::ostream& gp, const std::vector<ProfileRow>& rows) {
  for (const auto& row : rows) {
    gp << data_number(row.depth_cm) << ' ' << data_number(row.numerical_C) << ' '
       << data_number(row.closed_form_C) << '\n';
  }
}

// A profile as a data block's index: depth, numerical, closed form per
// point, from the surface when the step knows it down to the bottom face
// when it knows that (whose closed form is not given), and the two blank
// lines that end an index.
void write_profile_rows(std::ostream& gp, const StepRecord& step) {
  // At the surface the two sides share the boundary's temperature.
  if (std::isfinite(step.surface_C)) {
    gp << "0 " << data_number(step.surface_C) << ' ' << data_number(step.surface_C) << '\n';
  }
  write_rows(gp, step.rows);
  if (const double bottom = known_bottom_cm(step); std::isfinite(bottom)) {
    gp << data_number(bottom) << ' ' << data_number(step.bottom_C) << " NaN\n";
  }
  gp << "\n\n";
}

// ---- The last whole period ---------------------------------------------

// "day 3" for any time of the third day.
std::string day_name(double time_h) {
  const std::string text = day_and_hour(time_h);
  return text.substr(0, text.find(','));
}

// The period the profiles panel shows: where it starts, how long it lasts
// and its steps.
struct ShownPeriod {
  double start_h = 0;
  double length_h = hours_per_day;
  std::vector<const StepRecord*> steps;

  double interval_h() const { return length_h / profiles_per_period; }
  // Whether every profile's time lies in the day the period starts in (the
  // day, and a shorter period that does not cross midnight): the profiles
  // are then named by their time of day alone.
  bool within_one_day() const {
    return length_h <= hours_per_day &&
           day_name(start_h) == day_name(start_h + (profiles_per_period - 1) * interval_h());
  }
};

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

// The last whole period. When no step lies in it (a run joined late), the
// period of the last step: the chart shows only steps of the period its
// title names.
ShownPeriod last_whole_period(const std::vector<StepRecord>& steps, double period_h) {
  ShownPeriod period;
  period.length_h = period_h > 0 && std::isfinite(period_h) ? period_h : hours_per_day;
  const double length = period.length_h;
  const double final_h = steps.back().time_h;
  period.start_h = last_whole_period_start(final_h, length);
  period.steps = steps_within(steps, period.start_h, length);
  if (period.steps.empty()) {
    period.start_h = std::floor(final_h / length) * length;
    period.steps = steps_within(steps, period.start_h, length);
  }
  return period;
}

// What the period is called in the legend: the day, the year, or neither.
std::string period_noun(double period_h) {
  if (period_h == hours_per_day) {
    return "day";
  }
  return period_h >= 365 * hours_per_day && period_h <= 366 * hours_per_day ? "year" : "period";
}

// A profile drawn for the period, in the colour of its mark.
struct Profile {
  const StepRecord* step;
  int slot;  // index of the mark into profile_colours
};

// The step nearest each mark, labelled with its own time. Steps longer than
// a mark's interval serve several marks: each is drawn once, in the colour
// of the mark nearest it, so that distinct profiles differ in colour.
std::vector<Profile> period_profiles(const ShownPeriod& period) {
  std::vector<Profile> profiles;
  const auto mark_h = [&period](int slot) { return period.start_h + slot * period.interval_h(); };
  for (int k = 0; k < profiles_per_period; ++k) {
    const StepRecord* step = nearest_step(period.steps, mark_h(k));
    if (step == nullptr) {
      continue;
    }
    if (profiles.empty() || profiles.back().step != step) {
      profiles.push_back({step, k});
    } else if (std::fabs(step->time_h - mark_h(k)) <
               std::fabs(step->time_h - mark_h(profiles.back().slot))) {
      profiles.back().slot = k;
    }
  }
  return profiles;
}

// A profile's name in the legend: its time of day within one day, its day
// when the profiles lie a day or more apart, else both.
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

void write_profiles_block(std::ostream& gp, const std::vector<Profile>& profiles) {
  gp << "$profiles << EOD\n";
  for (const Profile& profile : profiles) {
    write_profile_rows(gp, *profile.step);
  }
  gp << "EOD\n";
}

// The heat flux through the faces of each profile that has them, one index
// each (depth, numerical, closed form); returns the profiles written, in
// index order.
std::vector<Profile> write_flux_block(std::ostream& gp, const std::vector<Profile>& profiles) {
  std::vector<Profile> written;
  for (const Profile& profile : profiles) {
    if (profile.step->faces.empty()) {
      continue;
    }
    gp << (written.empty() ? "$flux << EOD\n" : "");
    for (const FaceFlux& face : profile.step->faces) {
      gp << data_number(face.depth_cm) << ' ' << data_number(face.numerical_W_m2) << ' '
         << data_number(face.closed_form_W_m2) << '\n';
    }
    gp << "\n\n";
    written.push_back(profile);
  }
  gp << (written.empty() ? "" : "EOD\n");
  return written;
}

// The flux axis (W/m²): every finite flux of the period's steps, a
// twentieth of the span to spare (at least 0.5 W/m²).
AxisRange flux_axis(const ShownPeriod& period) {
  Extent seen;
  for (const StepRecord* step : period.steps) {
    for (const FaceFlux& face : step->faces) {
      seen.widen(face.numerical_W_m2);
      seen.widen(face.closed_form_W_m2);
    }
  }
  if (seen.empty()) {
    return {-1, 1};
  }
  const double margin = std::max((seen.high - seen.low) / 20, 0.5);
  return {seen.low - margin, seen.high + margin};
}

// Per depth the lowest and highest finite temperature over every step of
// the period, numerical and closed form (empty where a depth has none,
// which is written as missing); from the surface and down to the bottom
// face where the steps know them.
struct Envelope {
  std::vector<double> depths_cm;
  std::vector<Extent> numerical;
  std::vector<Extent> closed_form;
  // Without a step of the period, or without depths, there is no range to show.
  bool drawn = false;

  // Everything the range holds.
  Extent all() const {
    Extent seen;
    for (std::size_t i = 0; i < depths_cm.size(); ++i) {
      seen.widen(numerical[i]);
      seen.widen(closed_form[i]);
    }
    return seen;
  }
};

// The surface (closed form alike) and the bottom face (numerical alone)
// over the period, when its steps know them.
void widen_by_ends(Envelope& envelope, const ReportRun& run, const ShownPeriod& period) {
  Extent surface, bottom;
  for (const StepRecord* step : period.steps) {
    surface.widen(step->surface_C);
    if (std::isfinite(known_bottom_cm(*step))) {
      bottom.widen(step->bottom_C);
    }
  }
  if (!surface.empty()) {
    envelope.depths_cm.insert(envelope.depths_cm.begin(), 0.0);
    envelope.numerical.insert(envelope.numerical.begin(), surface);
    envelope.closed_form.insert(envelope.closed_form.begin(), surface);
  }
  if (!bottom.empty()) {
    envelope.depths_cm.push_back(run.bottom_cm);
    envelope.numerical.push_back(bottom);
    envelope.closed_form.emplace_back();
  }
}

// The period's steps, and the run's own lowest and highest over every step
// of it where the run hands them over.
ShownPeriod with_full_range(ShownPeriod period, const ReportOptions& options) {
  const double slack_h = 1e-9 * std::max(1.0, std::fabs(period.start_h) + period.length_h);
  if (options.range.size() == 2 && std::fabs(options.range_start_h - period.start_h) <= slack_h) {
    for (const StepRecord& extreme : options.range) {
      period.steps.push_back(&extreme);
    }
  }
  return period;
}

Envelope period_envelope(const ReportRun& run, const ShownPeriod& period) {
  Envelope envelope;
  for (const auto& row : run.last_rows) {
    envelope.depths_cm.push_back(row.depth_cm);
  }
  envelope.numerical.resize(run.depth_count);
  envelope.closed_form.resize(run.depth_count);
  bool any_in_period = false;
  for (const StepRecord* step : period.steps) {
    if (!run.has_layout(*step)) {
      continue;
    }
    for (std::size_t i = 0; i < run.depth_count; ++i) {
      envelope.numerical[i].widen(step->rows[i].numerical_C);
      envelope.closed_form[i].widen(step->rows[i].closed_form_C);
    }
    any_in_period = true;
  }
  envelope.drawn = any_in_period && run.depth_count > 0;
  if (envelope.drawn) {
    widen_by_ends(envelope, run, period);
  }
  return envelope;
}

// A closed outline: down along the minimum, back up along the maximum; the
// closed form's two bounds ride along on the way down.
void write_envelope_block(std::ostream& gp, const Envelope& envelope) {
  if (!envelope.drawn) {
    return;
  }
  gp << "$envelope << EOD\n";
  for (std::size_t i = 0; i < envelope.depths_cm.size(); ++i) {
    gp << data_number(envelope.depths_cm[i]) << ' ' << data_number(envelope.numerical[i].low) << ' '
       << data_number(envelope.closed_form[i].low) << ' '
       << data_number(envelope.closed_form[i].high) << '\n';
  }
  for (std::size_t i = envelope.depths_cm.size(); i-- > 0;) {
    gp << data_number(envelope.depths_cm[i]) << ' ' << data_number(envelope.numerical[i].high)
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

// The image's rows: one per depth, or, on a grid of more depths than
// max_depth_samples, one per run of per_row consecutive depths, at their
// centre and with the difference of the largest magnitude among them:
// gnuplot's cairo terminal writes an empty picture for an image of a few
// hundred thousand rows, and the picture has a few hundred pixels anyway.
struct DepthRows {
  std::size_t per_row = 1;
  std::vector<double> depth_cm;
};

DepthRows depth_rows(const ReportRun& run) {
  DepthRows rows;
  rows.per_row =
      std::max<std::size_t>(1, (run.depth_count + max_depth_samples - 1) / max_depth_samples);
  for (std::size_t first = 0; first < run.depth_count; first += rows.per_row) {
    // Runs of depths evenly apart, as the image needs, from the first depth
    // and the spacing.
    const double centre = static_cast<double>(first) + static_cast<double>(rows.per_row - 1) / 2;
    rows.depth_cm.push_back(rows.per_row == 1 ? run.last_rows[first].depth_cm
                                              : run.last_rows[0].depth_cm + centre * run.dz_cm);
  }
  return rows;
}

// One column of the image at time_h. gnuplot's image needs at least two
// samples each way: a single depth is written as two half-width samples of
// the same value, which cover the same cell.
void write_difference_column(std::ostream& gp, const ReportRun& run, const DepthRows& rows,
                             double time_h, const std::vector<double>& column) {
  const std::size_t count = rows.depth_cm.size();
  for (std::size_t k = 0; k < count; ++k) {
    double value = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t i = k * rows.per_row; i < std::min(run.depth_count, (k + 1) * rows.per_row);
         ++i) {
      if (std::isfinite(column[i]) && !(std::fabs(column[i]) <= std::fabs(value))) {
        value = column[i];
      }
    }
    const double depth = rows.depth_cm[k];
    if (count == 1) {
      gp << exact_number(time_h) << ' ' << data_number(depth - run.dz_cm / 4) << ' '
         << data_number(value) << '\n';
      gp << exact_number(time_h) << ' ' << data_number(depth + run.dz_cm / 4) << ' '
         << data_number(value) << '\n';
    } else {
      gp << exact_number(time_h) << ' ' << data_number(depth) << ' ' << data_number(value) << '\n';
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
  const DepthRows rows = depth_rows(run);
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
      write_difference_column(gp, run, rows, centre_h - bin_width_h / 4, column);
      write_difference_column(gp, run, rows, centre_h + bin_width_h / 4, column);
    } else {
      write_difference_column(gp, run, rows, centre_h, column);
    }
  }
  gp << "EOD\n";
  return largest == 0 ? 1e-3 : largest;
}

// ---- Marks on the axes -------------------------------------------------

// Each panel clears the marks of the one before.
constexpr const char* no_marks = "unset arrow\nunset label\n";

// The faces between layers across a depth axis, each a thin dashed line
// named by its depth; faces outside the column are left out.
std::string interface_marks(const ReportRun& run) {
  std::ostringstream marks;
  for (const double depth : run.options.interfaces_cm) {
    if (!(depth > 0 && depth < run.bottom_cm)) {
      continue;
    }
    const std::string at = exact_number(depth);
    marks << "set arrow from graph 0, first " << at << " to graph 1, first " << at
          << " nohead front dashtype 2 linewidth 1.2 linecolor rgb '" << interface_colour
          << "'\nset label " << gnuplot_string("interface " + depth_text(depth) + " cm")
          << " at graph 0.99, first " << at
          << " right offset 0,0.55 front boxed font ',9' textcolor rgb '" << interface_colour
          << "'\n";
  }
  return marks.str();
}

// The 0 °C line: vertical where temperature runs along x (the profiles),
// horizontal where it runs up (the time panel).
std::string freezing_mark(bool vertical) {
  const std::string style = std::string(" nohead front linewidth 1.5 dashtype 4 linecolor rgb '") +
                            freezing_colour + "'\n";
  const std::string label = std::string("set label '0 °C' front textcolor rgb '") +
                            freezing_colour + "' boxed font ',10' ";
  if (vertical) {
    return "set arrow from first 0, graph 0 to first 0, graph 1" + style + label +
           "at first 0, graph 0.03 left offset 0.4,0\n";
  }
  return "set arrow from graph 0, first 0 to graph 1, first 0" + style + label +
         "at graph 0.01, first 0 left offset 0,0.6\n";
}

// ---- The time axes -----------------------------------------------------

// The time axis of the time panel and the heat map: in days when the run
// spans more than three, else in hours; the data stay in hours.
struct TimeAxis {
  bool in_days = false;
  std::string tics;

  // gnuplot's column c of a data block, in the axis's unit.
  std::string column(int c) const {
    return in_days ? "($" + std::to_string(c) + "/24)" : std::to_string(c);
  }
  std::string settings(AxisRange range_h) const {
    const double unit_h = in_days ? hours_per_day : 1.0;
    return std::string("set xlabel 'model time (") + (in_days ? "days" : "h") + ")'\n" +
           "set format x '% h'\nset xtics norotate\n" + "set xrange [" +
           exact_number(range_h.low / unit_h) + ":" + exact_number(range_h.high / unit_h) + "]\n" +
           tics;
  }
};

// Time ranges: the series from the first to the last step (a lone step in
// the middle of its own spacing), the heat map to the outer edges of its
// cells, whose span sets the unit and the tics of both.
AxisRange series_time_range(const ReportRun& run) {
  const double half_step_h = run.bins.spacing_h / 2;
  return run.steps.size() > 1 ? AxisRange{run.first_h(), run.final_h()}
                              : AxisRange{run.first_h() - half_step_h, run.first_h() + half_step_h};
}

AxisRange map_time_range(const ReportRun& run) {
  return {run.first_h() - run.bins.spacing_h / 2, run.final_h() + run.bins.spacing_h / 2};
}

TimeAxis time_axis(const ReportRun& run) {
  const AxisRange range = map_time_range(run);
  const double span_h = range.high - range.low;
  TimeAxis axis;
  // A run asked for three days ends with the step that reaches them: it
  // counts as longer only by more than that step.
  axis.in_days = span_h - run.bins.spacing_h > longest_in_hours_h;
  axis.tics = axis.in_days ? day_tics(span_h / hours_per_day) : hour_tics(span_h);
  return axis;
}

// ---- The panels ----------------------------------------------------------

void write_run_title(std::ostream& gp, const ReportRun& run) {
  const std::string& case_line = run.options.case_line;
  // The run's own count: a long run's report holds only some of its steps.
  const auto step_count = static_cast<long long>(run.steps.back().step);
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

// The period's range, drawn first so that it lies under the profiles.
void write_envelope_items(std::ostream& gp) {
  gp << "$envelope using 2:1 with filledcurves closed fillcolor rgb '#d9d9d9' "
        "fillstyle solid 0.7 noborder notitle,\\\n"
     << "  $envelope using 3:1 with lines dashtype 2 linecolor rgb '#808080' notitle,\\\n"
     << "  $envelope using 4:1 with lines dashtype 2 linecolor rgb '#808080' notitle";
}

// Each profile solid (numerical) and dashed (closed form) in its mark's
// colour: the temperatures ($profiles, named by their times) or the fluxes
// ($flux), an index each. A long profile marks every few points only, so
// that its colour still shows between the markers.
void write_profile_items(std::ostream& gp, const std::vector<Profile>& profiles,
                         const ShownPeriod& period, bool flux, const char* separator) {
  constexpr std::size_t most_markers = 30;
  const char* data = flux ? "$flux" : "$profiles";
  for (std::size_t k = 0; k < profiles.size(); ++k) {
    const StepRecord& step = *profiles[k].step;
    const std::size_t points = flux ? step.faces.size() : step.rows.size() + 2;
    const std::size_t interval = (points + most_markers - 1) / most_markers;
    const char* colour = profile_colours[profiles[k].slot];
    gp << separator << data << " index " << k
       << " using 2:1 with linespoints pointtype 7 pointsize 0.6 "
       << (interval > 1 ? "pointinterval " + std::to_string(interval) + " " : std::string())
       << "linewidth 2 linecolor rgb '" << colour << "' "
       << (flux ? std::string("notitle")
                : "title " + gnuplot_string(profile_label(period, step.time_h)))
       << ",\\\n  " << data << " index " << k << " using 3:1 with lines dashtype 2 linewidth 1.5 "
       << "linecolor rgb '" << colour << "' notitle";
    separator = ",\\\n  ";
  }
}

// The range's entries, named last in the key, after the range's own items.
void write_envelope_key(std::ostream& gp, const ShownPeriod& period) {
  gp << ",\\\n  "
     << "keyentry with filledcurves fillcolor rgb '#d9d9d9' fillstyle solid 0.7 noborder "
        "title \""
     << period_noun(period.length_h) << "'s range\","
     << "\\\n  keyentry with lines dashtype 2 linecolor rgb '#808080' "
        "title \"closed-form range\"";
}

// "day 3" for a period within one day, else "days 366–731": its first and
// last day.
std::string period_days(const ShownPeriod& period) {
  if (period.within_one_day()) {
    return day_name(period.start_h);
  }
  // The period's last day, or the last step's when the run ends sooner.
  constexpr double minute_h = 1.0 / 60;
  double end_h = period.start_h + period.length_h - minute_h;
  if (!period.steps.empty()) {
    end_h = std::min(end_h, period.steps.back()->time_h);
  }
  return "days " + day_name(period.start_h).substr(4) + "–" + day_name(end_h).substr(4);
}

// How often the profiles are drawn: "at the steps nearest every 3 h" (in
// days from two days on), or "at each step" when steps are longer.
std::string profile_times(const ReportRun& run, const ShownPeriod& period) {
  const double interval_h = period.interval_h();
  if (run.bins.spacing_h > interval_h) {
    return "at each step";
  }
  return "at the steps nearest every " +
         (interval_h < 2 * hours_per_day ? short_number(interval_h, 3) + " h"
                                         : short_number(interval_h / hours_per_day, 3) + " days");
}

// The picture's panels: profiles and time panel on top, heat map below;
// with fluxes the flux beside the profiles, the time panel and the heat
// map sharing the bottom row.
struct Layout {
  Frame profiles, flux, series, map;
};

Layout layout(const ReportRun& run, bool with_flux) {
  const double top = run.top_size;
  if (with_flux) {
    return {{0, 0.42, 0.5, top}, {0.5, 0.42, 0.5, top}, {0, 0, 0.5, 0.42}, {0.5, 0, 0.5, 0.42}};
  }
  return {{0, 0.42, 0.5, top}, {}, {0.5, 0.42, 0.5, top}, {0, 0, 1, 0.42}};
}

// The period's profiles at the steps nearest every eighth of it (or at
// each step) over its range; the legend gives each one's own time.
void profiles_panel(std::ostream& gp, const ReportRun& run, const ShownPeriod& period,
                    const std::vector<Profile>& profiles, const Envelope& envelope,
                    const Frame& frame) {
  gp << place(frame) << no_marks << "set title \"Profiles of " << period_days(period) << ' '
     << profile_times(run, period) << "\\nsolid numerical, dashed closed form\"\n"
     << profile_axes(run.temperature, run.bottom_cm) << interface_marks(run)
     << (envelope.all().crosses_zero() ? freezing_mark(true) : "")
     << "set key outside right top title '" << (period.within_one_day() ? "time of day" : "time")
     << "'\nplot ";
  // The period always holds a step, so the plot has at least one item
  // unless no depth is written (an empty plot then keeps the panel's axes).
  if (run.depth_count == 0) {
    gp << "NaN notitle\n";
    return;
  }
  const char* separator = "";
  if (envelope.drawn) {
    write_envelope_items(gp);
    separator = ",\\\n  ";
  }
  write_profile_items(gp, profiles, period, false, separator);
  if (envelope.drawn) {
    write_envelope_key(gp, period);
  }
  gp << "\n";
}

// The heat flux through the faces at the profiles' times, in their colours.
void flux_panel(std::ostream& gp, const ReportRun& run, const ShownPeriod& period,
                const std::vector<Profile>& flux_profiles, const Frame& frame) {
  gp << place(frame) << no_marks
     << "set title \"Heat flux at the same times, downward positive\\n"
        "solid numerical, dashed closed form\"\n"
     << depth_axes("heat flux (W/m²)", flux_axis(period), run.bottom_cm) << interface_marks(run)
     << "unset key\nplot ";
  write_profile_items(gp, flux_profiles, period, true, "");
  gp << "\n";
}

// Everything the time panel draws at the shown rows.
Extent series_extent(const ReportRun& run, const std::vector<std::size_t>& shown_rows) {
  Extent seen;
  for (const StepRecord& step : run.steps) {
    if (!run.has_layout(step)) {
      continue;
    }
    for (const std::size_t row : shown_rows) {
      seen.widen(step.rows[row].numerical_C);
      seen.widen(step.rows[row].closed_form_C);
    }
  }
  return seen;
}

// Temperature against time at the shown depths. A single sample is a
// point: filled numerical, open closed form.
void series_panel(std::ostream& gp, const ReportRun& run,
                  const std::vector<std::size_t>& shown_rows, const TimeAxis& time,
                  const Frame& frame) {
  const bool lines = run.bins.count > 1;
  const char* numerical_style = lines ? "lines" : "points pointtype 7";
  const char* closed_form_style = lines ? "lines" : "points pointtype 6";
  gp << place(frame) << no_marks
     << "set title 'Temperature against time: solid numerical, dashed closed form'\n"
     << time.settings(series_time_range(run)) << "set ylabel 'temperature (°C)'\n"
     << "set yrange [" << exact_number(run.temperature.low) << ":"
     << exact_number(run.temperature.high) << "]\n"
     << (series_extent(run, shown_rows).crosses_zero() ? freezing_mark(false) : "")
     << "set key outside right top title 'depth'\n"
     << "plot ";
  if (shown_rows.empty()) {
    gp << "NaN notitle";
  }
  for (std::size_t k = 0; k < shown_rows.size(); ++k) {
    const char* colour = series_colours[k % std::size(series_colours)];
    gp << (k > 0 ? ",\\\n  " : "") << "$series index " << k << " using " << time.column(1)
       << ":2 with " << numerical_style << " linewidth 2 linecolor rgb '" << colour << "' title "
       << gnuplot_string(depth_text(run.last_rows[shown_rows[k]].depth_cm) + " cm")
       << ",\\\n  $series index " << k << " using " << time.column(3) << ":4 with "
       << closed_form_style << " dashtype 2 linewidth 1.5 linecolor rgb '" << colour << "' notitle";
  }
  gp << "\n";
}

// Numerical minus closed form over depth and time, on a colour scale
// symmetric about 0 that reaches largest.
void difference_heat_map(std::ostream& gp, const ReportRun& run, const TimeAxis& time,
                         double largest, const Frame& frame) {
  gp << place(frame) << no_marks << "set title 'Numerical minus closed form over depth and time'\n"
     << time.settings(map_time_range(run)) << "set ylabel 'depth (cm)'\n"
     << "set yrange [" << exact_number(run.bottom_cm) << ":0]\n"
     << "set cbrange [" << exact_number(-largest) << ":" << exact_number(largest) << "]\n"
     << "set cblabel 'numerical − closed form (°C)'\n"
     << "set palette defined (0 '#2166ac', 0.5 '#f7f7f7', 1 '#b2182b')\n"
     << interface_marks(run) << "unset key\nunset grid\n"
     << "plot "
     << (run.depth_count > 0 ? "$difference using " + time.column(1) + ":2:3 with image"
                             : std::string("NaN notitle"))
     << "\nunset multiplot\nset output\n";
}

}  // namespace

std::string report_script(const std::vector<StepRecord>& steps, const std::string& png_name,
                          const ReportOptions& options) {
  if (steps.empty()) {
    return {};
  }
  const ReportRun run(steps, options);
  const ShownPeriod period = last_whole_period(steps, options.period_h);
  const std::vector<Profile> profiles = period_profiles(period);
  const Envelope envelope = period_envelope(run, with_full_range(period, options));
  const std::vector<std::size_t> shown_rows = series_rows(
      run.last_rows, options.depths_cm.empty() ? std::vector<double>(std::begin(default_series_cm),
                                                                     std::end(default_series_cm))
                                               : options.depths_cm);

  std::ostringstream gp;
  gp << script_start(
      {"The run's report", "pngcairo size 1500,1100 font 'DejaVu Sans,11'", png_name});
  write_profiles_block(gp, profiles);
  const std::vector<Profile> flux_profiles = write_flux_block(gp, profiles);
  write_envelope_block(gp, envelope);
  write_series_block(gp, run, shown_rows);
  const double largest = write_difference_block(gp, run);

  const Layout frames = layout(run, !flux_profiles.empty());
  const TimeAxis time = time_axis(run);
  // Marks' labels on a white ground, readable where they cross a curve.
  gp << "set style textbox opaque noborder margins 1,1\n";
  write_run_title(gp, run);
  profiles_panel(gp, run, period, profiles, envelope, frames.profiles);
  if (!flux_profiles.empty()) {
    flux_panel(gp, run, period, flux_profiles, frames.flux);
  }
  series_panel(gp, run, shown_rows, time, frames.series);
  difference_heat_map(gp, run, time, largest, frames.map);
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
    write_rows(gp, step->rows);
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
