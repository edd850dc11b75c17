#include "fit/fit_picture.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "field/site.hpp"
#include "field/times.hpp"
#include "fit/fit_tables.hpp"
#include "fit/formulas.hpp"
#include "model/waves.hpp"
#include "plotting/gnuplot_script.hpp"
#include "text/numbers.hpp"

namespace {

struct MethodLine {
  const char* method;
  const char* colour;
};

constexpr MethodLine methods[] = {{"amplitude", "#1b9e77"},
                                  {"phase", "#d95f02"},
                                  {"amplitude-phase", "#7570b3"},
                                  {"numerical", "#e7298a"}};

// A time as gnuplot reads it with the script's time format: seconds for a
// dated record, the hours themselves otherwise.
std::string axis_time(double hours, bool dated) {
  return dated ? "strptime('%Y-%m-%dT%H:%M', '" + iso_time(hours).substr(0, 16) + "')"
               : exact_number(hours);
}

std::string console_time(double hours, bool dated) {
  return dated ? iso_time(hours) : short_number(hours) + " h";
}

std::string time_axis(bool dated) {
  return dated ? "set xdata time\nset timefmt '%Y-%m-%dT%H:%M'\nset format x '%Y-%m-%d'\n"
                 "set xtics rotate by -30\n"
               : "set xdata\nset format x '%g'\n";
}

// The whole period's top harmonic: the start of every method's line.
const HarmonicRow* top_harmonic(const FieldFit& fit) {
  for (const auto& row : fit.harmonics) {
    if (row.window == "all" && row.lag_h == 0) return &row;
  }
  return nullptr;
}

// The data block of a method's line: "$phase"; gnuplot names take no "-".
std::string block_name(const char* method) {
  std::string name = "$";
  for (const char* c = method; *c != '\0'; ++c) name += *c == '-' ? '_' : *c;
  return name;
}

// "$name << EOD" blocks: depth, amplitude and lag along each method's line.
std::string method_lines(const FieldFit& fit, const FitRequest& request, const HarmonicRow& top,
                         double deepest) {
  const double omega = angular_frequency(request.settings.period_h);
  std::string s;
  for (const MethodLine& m : methods) {
    const double kappa = whole_period_median(fit.estimates, m.method, &EstimateRow::kappa);
    double velocity = whole_period_median(fit.estimates, m.method, &EstimateRow::velocity);
    if (!std::isfinite(kappa)) continue;
    velocity = std::isfinite(velocity) ? velocity : 0.0;
    const WaveNumbers k = wave_numbers(kappa, velocity, omega);
    s += block_name(m.method) + " << EOD\n";
    for (int j = 0; j <= 40; ++j) {
      const double z = top.depth_cm + (deepest - top.depth_cm) * j / 40.0;
      const double dz = z - top.depth_cm;
      s += exact_number(z) + "," + exact_number(top.amplitude_C * std::exp(-k.damping * dz)) + "," +
           exact_number(k.delay * dz / omega) + "\n";
    }
    s += "EOD\n";
  }
  return s;
}

// At most six sensors, spread from the shallowest to the deepest: more
// curves would hide each other.
std::vector<double> shown_depths(const std::vector<double>& depths) {
  constexpr std::size_t most = 6;
  if (depths.size() <= most) return depths;
  std::vector<double> shown;
  for (std::size_t j = 0; j < most; ++j)
    shown.push_back(depths[j * (depths.size() - 1) / (most - 1)]);
  return shown;
}

// The x range of a panel over times first … last.
std::string time_range(double first, double last, bool dated) {
  if (!(last > first)) return "set xrange [*:*]\n";
  return "set xrange [" + axis_time(first, dated) + ":" + axis_time(last, dated) + "]\n";
}

// A panel that only says why it is empty.
std::string empty_panel(const std::string& title, const std::string& why) {
  return "set title " + gnuplot_string(title) + "\nset xdata\nset format x '%g'\n" +
         "unset logscale\nset xrange [0:1]\nset yrange [0:1]\nunset xtics\nunset ytics\n" +
         "unset xlabel\nunset ylabel\nset label 2 " + gnuplot_string(why) +
         " at graph 0.5, graph 0.5 center\nplot 2 notitle\nunset label 2\nset xtics\n" +
         "set ytics\nset yrange [*:*]\n";
}

// The test period shaded grey and the frozen stretches left out blue, and
// the commands that take them away again.
std::pair<std::string, std::string> series_shading(const FieldFit& fit) {
  std::string set;
  std::string unset = "unset object 1\nunset label 1\nunset label 3\n";
  if (fit.test && !fit.test->data.times_h.empty()) {
    set += "set object 1 rect from " + axis_time(fit.test->data.times_h.front(), fit.dated) +
           ", graph 0 to " + axis_time(fit.test->data.times_h.back(), fit.dated) +
           ", graph 1 fillcolor rgb '#e8e8e8' fillstyle solid noborder behind\n";
    set += "set label 1 " + gnuplot_string("test period") + " at " +
           axis_time(fit.test->data.times_h.front(), fit.dated) + ", graph 0.95 offset 1,0\n";
  }
  for (std::size_t j = 0; j < fit.frozen.left_out_h.size(); ++j) {
    const auto [from, to] = fit.frozen.left_out_h[j];
    set += "set object " + std::to_string(10 + j) + " rect from " + axis_time(from, fit.dated) +
           ", graph 0 to " + axis_time(to, fit.dated) +
           ", graph 1 fillcolor rgb '#dbe9f6' fillstyle solid noborder behind\n";
    unset += "unset object " + std::to_string(10 + j) + "\n";
  }
  if (!fit.frozen.left_out_h.empty()) {
    set += "set label 3 " + gnuplot_string("frozen: left out") + " at " +
           axis_time(fit.frozen.left_out_h.front().first, fit.dated) +
           ", graph 0.05 offset 0.5,0\n";
  }
  return {set, unset};
}

// Measured points more than this many to a curve are thinned to every
// k-th: a pixel holds several already, and gnuplot draws them slowly.
constexpr std::size_t most_points = 2500;

std::string series_panel(const FieldFit& fit, const std::string& csv_name, const Record& record) {
  const std::size_t all = fit.fit.data.depths_cm.size();
  const std::string title = "Measured (points) and modelled (lines)";
  if (all == 0 || !fit.whole.fit.found) {
    return empty_panel(title, "no sensor between the top and bottom sensors: no model to draw");
  }
  std::string s = time_axis(fit.dated);
  const auto& times = fit.fit.data.times_h;
  const auto& test_times = fit.test ? fit.test->data.times_h : std::vector<double>{};
  const double first =
      test_times.empty() ? times.front() : std::min(times.front(), test_times.front());
  const double last = test_times.empty() ? times.back() : std::max(times.back(), test_times.back());
  s += time_range(first, last, fit.dated);
  const std::size_t every = (times.size() + test_times.size() + most_points - 1) / most_points;
  const std::size_t shown = shown_depths(fit.fit.data.depths_cm).size();
  const std::string where =
      (shown < all ? "at " + std::to_string(shown) + " of the " + std::to_string(all) + " sensors"
                   : std::string("at the sensors")) +
      " in between" +
      (every > 1 ? "; points: one reading in " + std::to_string(every) : std::string());
  s += "set title " + gnuplot_lines(title, where) + "\n";
  const std::string axis = record.clock.empty() || !fit.dated ? "" : "time (" + record.clock + ")";
  s += "set ylabel " + gnuplot_string("temperature (°C)") + "\nset xlabel " + gnuplot_string(axis) +
       " noenhanced\nunset logscale\nset yrange [*:*]\nset key outside right\n";
  const auto [shade, unshade] = series_shading(fit);
  std::string plot = "plot ";
  const auto depths = shown_depths(fit.fit.data.depths_cm);
  for (std::size_t k = 0; k < depths.size(); ++k) {
    const std::string colour = "lc " + std::to_string(k + 1);
    plot += k == 0 ? "" : ", \\\n     ";
    plot += gnuplot_string(csv_name) + " skip 1" +
            (every > 1 ? " every " + std::to_string(every) : std::string()) +
            " using 1:" + std::to_string(2 + 2 * k);
    plot += " with points pt 7 ps 0.4 " + colour + " title " +
            gnuplot_string(short_number(depths[k]) + " cm");
    plot += ", '' skip 1 using 1:" + std::to_string(3 + 2 * k) + " with lines " + colour;
    plot += " notitle";
  }
  return s + shade + plot + "\n" + unshade + "unset xlabel\n";
}

// The window estimates the panel draws: the numerical fit's and the
// formulas' of one pair.
bool drawn(const EstimateRow& row, double pair_upper) {
  return row.window != "all" && std::isfinite(row.kappa) &&
         (row.method == std::string("numerical") || row.upper_cm == pair_upper);
}

// "$numerical_sound << EOD": the window's time, κ, its interval (κ itself
// at both ends where there is none). Each method a little to the side of
// the window's middle, so that their bars do not hide each other.
std::string window_block(const FieldFit& fit, std::size_t method, double pair_upper, bool sound) {
  std::string s;
  const double side = (static_cast<double>(method) - 1.5) * 0.1;
  for (const auto& row : fit.estimates) {
    if (row.method != methods[method].method || !drawn(row, pair_upper) ||
        (row.flags == 0) != sound) {
      continue;
    }
    const Interval& r = row.kappa_range;
    const double at = (row.start_h + row.end_h) / 2 + side * (row.end_h - row.start_h);
    s += record_time(at, fit.dated) + "," + exact_number(row.kappa) + "," +
         exact_number(r.known() ? r.low : row.kappa) + "," +
         exact_number(r.known() ? r.high : row.kappa) + "\n";
  }
  if (s.empty()) return s;  // nothing to plot: no block, no key entry
  return block_name(methods[method].method) + (sound ? "_sound" : "_flagged") + " << EOD\n" + s +
         "EOD\n";
}

// The y axis: over the sound estimates and their intervals (all, when none
// is sound); logarithmic only when they span more than a decade.
std::string kappa_axis(const FieldFit& fit, double pair_upper, std::size_t& off_scale) {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const bool sound_only : {true, false}) {
    for (const auto& row : fit.estimates) {
      if (!drawn(row, pair_upper) || (sound_only && row.flags != 0)) continue;
      const Interval& r = row.kappa_range;
      low = std::min({low, row.kappa, r.known() ? r.low : row.kappa});
      high = std::max({high, row.kappa, r.known() ? r.high : row.kappa});
    }
    if (low <= high) break;
  }
  const bool logarithmic = !(low > 0) || high > 10 * low;
  const double margin = 0.05 * (high - low) + 1e-3 * high;
  const double bottom = logarithmic ? std::max(low, 1e-6) / 1.2 : std::max(0.0, low - margin);
  const double top = logarithmic ? high * 1.2 : high + margin;
  off_scale = 0;
  for (const auto& row : fit.estimates) {
    if (drawn(row, pair_upper) && (row.kappa < bottom || row.kappa > top)) ++off_scale;
  }
  return std::string(logarithmic ? "set logscale y\n" : "unset logscale y\n") + "set yrange [" +
         exact_number(bottom) + ":" + exact_number(top) + "]\n";
}

std::string window_panel(const FieldFit& fit, const FitRequest& request, double pair_upper,
                         double pair_lower) {
  const std::string kind = window_name(request.window);
  std::size_t count = 0;
  for (const auto& row : fit.estimates) count += drawn(row, pair_upper) ? 1 : 0;
  const std::string what = "κ of each " + kind + " window";
  if (count == 0) return empty_panel(what, "no " + kind + " window has an estimate");
  std::string s;
  std::string plot;
  const std::string pair = short_number(pair_upper) + "–" + short_number(pair_lower) + " cm";
  for (std::size_t k = 0; k < std::size(methods); ++k) {
    const MethodLine& m = methods[k];
    for (const bool sound : {true, false}) {
      const std::string block = window_block(fit, k, pair_upper, sound);
      if (block.empty()) continue;
      s += block;
      const std::string title = std::string(m.method) +
                                (m.method == std::string("numerical") ? "" : " " + pair) +
                                (sound ? "" : ", flagged");
      plot += std::string(plot.empty() ? "plot " : ", \\\n     ") + block_name(m.method) +
              (sound ? "_sound using 1:2:3:4 with yerrorbars pt 7"
                     : "_flagged using 1:2 with points pt 6") +
              " ps 0.6 lc rgb '" + m.colour + "' title " + gnuplot_string(title);
    }
  }
  std::size_t off_scale = 0;
  s += time_axis(fit.dated) + kappa_axis(fit, pair_upper, off_scale);
  const auto& times = fit.fit.data.times_h;
  s += times.empty() ? std::string("set xrange [*:*]\n")
                     : time_range(times.front(), times.back(), fit.dated);
  std::string subtitle = "formulas " + pair + "; bars: 95 % interval; hollow: flagged, no bars";
  if (off_scale > 0) subtitle += "; " + std::to_string(off_scale) + " flagged off the scale";
  s += "set title " + gnuplot_lines(what, subtitle) + "\nset ylabel " +
       gnuplot_string("κ (cm²/h)") + "\n";
  s += "set key outside right\n";
  return s + plot + "\nunset logscale y\nset yrange [*:*]\n";
}

// The whole period's measured amplitudes (or lags) and depths: the ranges
// the depth panels show.
struct MeasuredRange {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  double shallowest = std::numeric_limits<double>::infinity();
  double deepest = -std::numeric_limits<double>::infinity();
};

MeasuredRange measured_range(const FieldFit& fit, bool amplitude) {
  MeasuredRange r;
  for (const auto& row : fit.harmonics) {
    if (row.window != "all") continue;
    r.shallowest = std::min(r.shallowest, row.depth_cm);
    r.deepest = std::max(r.deepest, row.depth_cm);
    // A sensor whose lag is not known lies below a pair the wave does not
    // travel down: its amplitude is left out too.
    if (!std::isfinite(row.lag_h)) continue;
    const double value = amplitude ? row.amplitude_C : row.lag_h;
    if (!std::isfinite(value) || (amplitude && value <= 0)) continue;
    r.low = std::min(r.low, value);
    r.high = std::max(r.high, value);
  }
  return r;
}

std::string depth_ranges(const MeasuredRange& r, bool amplitude) {
  std::string s;
  const double pad_depth = 0.05 * (r.deepest - r.shallowest) + 0.5;
  s += "set yrange [" + exact_number(r.deepest + pad_depth) + ":" +
       exact_number(r.shallowest - pad_depth) + "]\n";
  if (!(r.low <= r.high)) return s + "set xrange [*:*]\n";
  if (amplitude && r.high > 10 * r.low) {
    return s + "set xrange [" + exact_number(r.low / 1.25) + ":" + exact_number(r.high * 1.25) +
           "]\n";
  }
  const double pad = 0.05 * (r.high - r.low) + 0.1;
  return s + "set xrange [" + exact_number(r.low - pad) + ":" + exact_number(r.high + pad) + "]\n";
}

std::string depth_panel(const FieldFit& fit, bool amplitude) {
  const MeasuredRange range = measured_range(fit, amplitude);
  const std::string title =
      amplitude ? "Whole period: amplitude" : "Whole period: lag behind the top sensor";
  if (!(range.low <= range.high)) {
    return empty_panel(title, "no sensor has a harmonic over the whole period");
  }
  std::string s = "set xdata\nset format x '%g'\nunset logscale\nset xtics norotate\n";
  s += "set ylabel " + gnuplot_string("depth (cm)") + "\nset key outside right\nset title " +
       gnuplot_string(title) + "\n";
  // Amplitudes fade exponentially: a log axis where they span more than a
  // decade, a linear one (with its tics) where they do not.
  s += "set xlabel " + gnuplot_string(amplitude ? "amplitude (°C)" : "lag (h)") + "\n";
  if (amplitude && range.high > 10 * range.low) s += "set logscale x\n";
  s += depth_ranges(range, amplitude);
  const int column = amplitude ? 7 : 8;
  std::string plot =
      "plot " + gnuplot_string("harmonics.csv") +
      " skip 1 using (strcol(1) eq 'all' && strcol(8) ne '' ? $" + std::to_string(column) +
      " : 1/0):4 with points pt 7 ps 1.2 lc rgb 'black' title " + gnuplot_string("measured");
  for (const MethodLine& m : methods) {
    if (!std::isfinite(whole_period_median(fit.estimates, m.method, &EstimateRow::kappa))) continue;
    plot += ", \\\n     " + block_name(m.method) + " using " + (amplitude ? "2" : "3") +
            ":1 with lines lw 2 lc rgb '" + m.colour + "' title " + gnuplot_string(m.method);
  }
  return s + plot + "\nset yrange [*:*]\nset xrange [*:*]\nunset xlabel\n";
}

}  // namespace

namespace {

void add_picture_rows(std::string& out, const PeriodRun& run, const std::vector<double>& shown,
                      bool dated) {
  if (run.capture.model.empty()) return;
  std::vector<std::size_t> columns;
  for (const double d : shown) {
    const auto& depths = run.data.depths_cm;
    columns.push_back(
        static_cast<std::size_t>(std::find(depths.begin(), depths.end(), d) - depths.begin()));
  }
  for (std::size_t i = 0; i < run.data.times_h.size(); ++i) {
    // A blank line where the model restarts: gnuplot breaks its lines there.
    const bool restart = std::any_of(run.data.segments.begin() + 1, run.data.segments.end(),
                                     [&](const Segment& segment) { return segment.first == i; });
    if (restart && !run.data.segments.empty()) out += "\n";
    out += record_time(run.data.times_h[i], dated);
    for (const std::size_t k : columns) {
      for (const double v : {run.data.measured[k][i], run.capture.model[k][i]}) {
        out += ',';
        out += std::isfinite(v) ? exact_number(v) : std::string("NaN");
      }
    }
    out += "\n";
  }
}

}  // namespace

std::string picture_csv(const FieldFit& fit) {
  const auto shown = shown_depths(fit.fit.data.depths_cm);
  std::string out = "time";
  for (const double d : shown) {
    out += ",measured_" + exact_number(d) + "cm,model_" + exact_number(d) + "cm";
  }
  out += "\n";
  add_picture_rows(out, fit.fit, shown, fit.dated);
  if (fit.test) {
    out += "\n";
    add_picture_rows(out, *fit.test, shown, fit.dated);
  }
  return out;
}

namespace {

// The picture's title: the record, its period, and the whole period's κ
// with its interval (the numerical fit's, else the shown pair's phase).
std::string picture_title(const FieldFit& fit, const Record& record, double pair_upper) {
  const std::string name = station_name(record);
  std::string first = name;
  if (!record.times_h.empty()) {
    first += ", " + console_time(record.times_h.front(), record.dated) + " to " +
             console_time(record.times_h.back(), record.dated);
  }
  const EstimateRow* shown = nullptr;
  for (const auto& row : fit.estimates) {
    if (row.window != "all" || !std::isfinite(row.kappa)) continue;
    if (row.method == std::string("numerical") ||
        (shown == nullptr && row.method == std::string("phase") && row.upper_cm == pair_upper)) {
      shown = &row;
    }
  }
  if (shown == nullptr) return gnuplot_string(first);
  std::string second = "whole period: " + shown->method +
                       " κ = " + with_range(shown->kappa, shown->kappa_range) +
                       " cm²/h (95 % interval), " + short_number(shown->upper_cm) + "–" +
                       short_number(shown->lower_cm) + " cm";
  if (shown->flags != 0) second += "; flags: " + flags_text(shown->flags);
  return gnuplot_lines(first, second);
}

}  // namespace

std::string fit_script(const FieldFit& fit, const FitRequest& request, const PictureChoice& choice,
                       const std::string& csv_name, const std::string& png_name,
                       const Record& record) {
  std::string s =
      script_start({"The fit's picture", "pngcairo size 1400,1000 font 'sans,10'", png_name});
  // NaN is undefined: the model's lines break where it has no value.
  s += "set datafile separator ','\nset grid\n";
  const HarmonicRow* top = top_harmonic(fit);
  double deepest = top == nullptr ? 0.0 : top->depth_cm;
  for (const auto& row : fit.harmonics) deepest = std::max(deepest, row.depth_cm);
  if (top != nullptr) s += method_lines(fit, request, *top, deepest);
  const auto& sensors = record.sensors;
  std::size_t pair = 0;
  for (std::size_t k = 0; k + 1 < sensors.size(); ++k) {
    if (choice.pair_upper && sensors[k].depth_cm == *choice.pair_upper) pair = k;
  }
  const double upper = sensors.empty() ? 0.0 : sensors[pair].depth_cm;
  const double lower = sensors.size() < 2 ? upper : sensors[pair + 1].depth_cm;
  s += "set multiplot layout 2,2 title " + picture_title(fit, record, upper) + " noenhanced\n";
  s += series_panel(fit, csv_name, record) + window_panel(fit, request, upper, lower);
  s += depth_panel(fit, true) + depth_panel(fit, false);
  return s + "unset multiplot\n";
}
