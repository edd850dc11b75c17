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
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"

namespace {

// Each method's colour and line: the first drawn widest and the later ones
// narrower and dashed, so that lines which coincide (the formulas agree on
// a homogeneous soil) still all show.
struct MethodLine {
  const char* method;
  const char* colour;
  const char* line;
};

constexpr MethodLine methods[] = {{"amplitude", "#1b9e77", "lw 6 dt 1"},
                                  {"phase", "#d95f02", "lw 4 dt 1"},
                                  {"amplitude-phase", "#7570b3", "lw 2.5 dt (8,4)"},
                                  {"numerical", "#e7298a", "lw 1.5 dt 1"}};

// More windows than this are drawn as lines over a band, not as bars: a
// year of day windows in bars is a cloud.
constexpr std::size_t most_bars = 60;

// Tic marks of a log axis from low to high at 1, 2 and 5 of each decade, or
// at the decades alone when it spans more than three: gnuplot's own are at
// the decades, a single label on a range such as 3–30.
std::string log_tics(const std::string& axis, double low, double high) {
  const int first = static_cast<int>(std::floor(std::log10(low)));
  const int last = static_cast<int>(std::ceil(std::log10(high)));
  const std::vector<double> steps =
      last - first > 3 ? std::vector<double>{1} : std::vector<double>{1, 2, 5};
  std::string tics;
  for (int decade = first; decade <= last; ++decade) {
    for (const double m : steps) {
      const double value = m * std::pow(10.0, decade);
      if (value >= low && value <= high) tics += (tics.empty() ? "" : ", ") + short_number(value);
    }
  }
  return "set " + axis + "tics (" + tics + ")\n";
}

// A time as gnuplot reads it with the script's time format: seconds for a
// dated record, the hours themselves otherwise.
std::string axis_time(double hours, bool dated) {
  // The first 16 characters are the date, the T and hours with minutes, which is just what the
  // format in strptime consumes; seconds would not fit it.
  return dated ? "strptime('%Y-%m-%dT%H:%M', '" + iso_time(hours).substr(0, 16) + "')"
               : exact_number(hours);
}

// For the title, which people read: the whole ISO time or rounded hours with their unit, not an
// expression for gnuplot to evaluate.
std::string console_time(double hours, bool dated) {
  return dated ? iso_time(hours) : short_number(hours) + " h";
}

// Both branches set xdata and the tic format outright, because the panel drawn before may have
// left the other kind of axis behind.
std::string time_axis(bool dated) {
  return dated ? "set xdata time\nset timefmt '%Y-%m-%dT%H:%M'\nset format x '%Y-%m-%d'\n"
                 "set xtics rotate by -30\n"
               : "set xdata\nset format x '%g'\n";
}

// The whole period's top harmonic: the start of every method's line.
const HarmonicRow* top_harmonic(const FieldFit& fit) {
  // An exact comparison with 0 works here: lags_behind_top assigns 0 to the top sensor itself,
  // while sensors below it get positive lags and those above it negative ones. Without a harmonic
  // at the top sensor the lags are NaN, nothing matches and the result is null.
  for (const auto& row : fit.harmonics) {
    if (row.window == "all" && row.lag_h == 0) return &row;
  }
  return nullptr;
}

// The data block of a method's line: "$phase"; gnuplot names take no "-".
std::string block_name(const char* method) {
  // "amplitude-phase" becomes "$amplitude_phase". Definitions and plot commands both go through
  // this function, so the names agree; window_block appends _sound or _flagged to it.
  std::string name = "$";
  for (const char* c = method; *c != '\0'; ++c) name += *c == '-' ? '_' : *c;
  return name;
}

// Rows "depth,amplitude,lag" along the line of kappa and velocity from the
// top harmonic down to deepest (upward: back up).
std::string line_rows(const HarmonicRow& top, double deepest, Transport t, double omega,
                      bool upward) {
  const WaveNumbers k = wave_numbers(t.kappa, t.velocity, omega);
  std::string s;
  for (int step = 0; step <= 40; ++step) {
    const int j = upward ? 40 - step : step;
    const double z = top.depth_cm + (deepest - top.depth_cm) * j / 40.0;
    const double dz = z - top.depth_cm;
    s += exact_number(z) + "," + exact_number(top.amplitude_C * std::exp(-k.damping * dz)) + "," +
         exact_number(k.delay * dz / omega) + "\n";
  }
  return s;
}

// The whole period's numerical row, where it has a κ.
const EstimateRow* whole_numerical(const FieldFit& fit) {
  for (const auto& row : fit.estimates) {
    if (row.window == "all" && row.method == std::string("numerical") && std::isfinite(row.kappa)) {
      return &row;
    }
  }
  return nullptr;
}

// The whole period's rows a method's line is drawn from: the sound ones,
// else all (a deep pair's κ, far below the noise, may be anything).
std::vector<EstimateRow> line_rows_of(const FieldFit& fit, const char* method) {
  std::vector<EstimateRow> sound;
  std::vector<EstimateRow> any;
  for (const auto& row : fit.estimates) {
    if (row.window != "all" || row.method != std::string(method)) continue;
    (row.flags == 0 ? sound : any).push_back(row);
  }
  return sound.empty() ? any : sound;
}

// "$name << EOD" blocks: depth, amplitude and lag along each method's line
// (a formula's: its median over the sound pairs), and "$numerical_band",
// the outline between the lines of the numerical fit's interval ends.
std::string method_lines(const FieldFit& fit, const FitRequest& request, const HarmonicRow& top,
                         double deepest) {
  const double omega = angular_frequency(request.settings.period_h);
  std::string s;
  for (const MethodLine& m : methods) {
    const std::vector<EstimateRow> rows = line_rows_of(fit, m.method);
    const double kappa = whole_period_median(rows, m.method, &EstimateRow::kappa);
    const double velocity = whole_period_median(rows, m.method, &EstimateRow::velocity);
    if (!std::isfinite(kappa)) continue;
    s += block_name(m.method) + " << EOD\n" +
         line_rows(top, deepest, {kappa, std::isfinite(velocity) ? velocity : 0.0}, omega, false) +
         "EOD\n";
  }
  const EstimateRow* numerical = whole_numerical(fit);
  if (numerical != nullptr && numerical->kappa_range.known()) {
    const double v = std::isfinite(numerical->velocity) ? numerical->velocity : 0.0;
    s += "$numerical_band << EOD\n" +
         line_rows(top, deepest, {numerical->kappa_range.low, v}, omega, false) +
         line_rows(top, deepest, {numerical->kappa_range.high, v}, omega, true) + "EOD\n";
  }
  return s;
}

// At most six sensors, spread from the shallowest to the deepest: more
// curves would hide each other.
std::vector<double> shown_depths(const std::vector<double>& depths) {
  // Up to this many depths are returned unchanged, in their order.
  constexpr std::size_t most = 6;
  if (depths.size() <= most) return depths;
  std::vector<double> shown;
  // Integer division spreads the picks and hits both ends: 8 depths give indices 0, 1, 2, 4, 5 and
  // 7. With more than six depths the step is at least one, so no index comes twice.
  for (std::size_t j = 0; j < most; ++j)
    shown.push_back(depths[j * (depths.size() - 1) / (most - 1)]);
  return shown;
}

// Over a dated record of more than two months, tic marks at the first of
// every k-th month (at most seven), labelled by year and month: gnuplot's own
// fall on odd days and crowd a year's axis with a dozen rotated dates.
std::string month_tics(double first, double last) {
  std::vector<double> months;
  double month = first_of_month_hours(first);
  if (month < first) month = first_of_next_month_hours(first);
  while (month <= last) {
    months.push_back(month);
    month = first_of_next_month_hours(month);
  }
  if (months.size() <= 2) return "set xtics autofreq\n";
  const std::size_t every = (months.size() + 6) / 7;
  std::string tics;
  for (std::size_t k = 0; k < months.size(); k += every) {
    tics += std::string(tics.empty() ? "" : ", ") + "'" + iso_time(months[k]).substr(0, 7) + "' " +
            axis_time(months[k], true);
  }
  return "set xtics (" + tics + ")\n";
}

// The x range of a panel over times first … last, with its tics.
std::string time_range(double first, double last, bool dated) {
  if (!(last > first)) return "set xrange [*:*]\nset xtics autofreq\n";
  return "set xrange [" + axis_time(first, dated) + ":" + axis_time(last, dated) + "]\n" +
         (dated ? month_tics(first, last) : std::string("set xtics autofreq\n"));
}

// A panel that only says why it is empty.
std::string empty_panel(const std::string& title, const std::string& why) {
  // The panel still needs a plot command, since that is what moves the multiplot on to its next
  // cell. The constant 2 lies outside the y range 0 to 1, so nothing but the label shows. Tics and
  // the y range are restored at the end; the x range is not, and the other panels set their own.
  return "set title " + gnuplot_string(title) + "\nset xdata\nset format x '%g'\n" +
         "unset logscale\nset xrange [0:1]\nset yrange [0:1]\nunset xtics\nunset ytics\n" +
         "unset xlabel\nunset ylabel\nset label 2 " + gnuplot_string(why) +
         " at graph 0.5, graph 0.5 center\nplot 2 notitle\nunset label 2\nset xtics\n" +
         "set ytics\nset yrange [*:*]\n";
}

// The test period shaded grey and the frozen stretches left out blue, and
// the commands that take them away again.
std::pair<std::string, std::string> series_shading(const FieldFit& fit) {
  // The second string has to follow the plot command, or the rectangles and labels would appear
  // again in the panels after this one.
  std::string set;
  std::string unset = "unset object 1\nunset label 1\nunset label 3\n";
  if (fit.test && !fit.test->data.times_h.empty()) {
    // "graph 0" to "graph 1" spans the full height of the panel whatever the temperature range
    // turns out to be.
    set += "set object 1 rect from " + axis_time(fit.test->data.times_h.front(), fit.dated) +
           ", graph 0 to " + axis_time(fit.test->data.times_h.back(), fit.dated) +
           ", graph 1 fillcolor rgb '#e8e8e8' fillstyle solid noborder behind\n";
    set += "set label 1 " + gnuplot_string("test period") + " at " +
           axis_time(fit.test->data.times_h.front(), fit.dated) + ", graph 0.95 offset 1,0\n";
  }
  for (std::size_t j = 0; j < fit.frozen.left_out_h.size(); ++j) {
    const auto [from, to] = fit.frozen.left_out_h[j];
    // Tags start at 10 to stay clear of the test period's object 1: the third stretch is object
    // 12.
    set += "set object " + std::to_string(10 + j) + " rect from " + axis_time(from, fit.dated) +
           ", graph 0 to " + axis_time(to, fit.dated) +
           ", graph 1 fillcolor rgb '#dbe9f6' fillstyle solid noborder behind\n";
    unset += "unset object " + std::to_string(10 + j) + "\n";
  }
  if (!fit.frozen.left_out_h.empty()) {
    // Only the first stretch is labelled; its colour identifies the others.
    set += "set label 3 " + gnuplot_string("frozen: left out") + " at " +
           axis_time(fit.frozen.left_out_h.front().first, fit.dated) +
           ", graph 0.05 offset 0.5,0\n";
  }
  return {set, unset};
}

// Measured points more than this many to a curve are thinned to every
// k-th: a pixel holds several already, and gnuplot draws them slowly.
constexpr std::size_t most_points = 2500;

// Draws from csv_name, which has to hold the text of picture_csv for this same fit. Only the
// title, the ranges and the shading are taken from the fit directly.
std::string series_panel(const FieldFit& fit, const std::string& csv_name, const Record& record) {
  const std::size_t all = fit.fit.data.depths_cm.size();
  const std::string title = "Measured (points) and modelled (lines)";
  if (all == 0 || !fit.whole.fit.found) {
    return empty_panel(title, "no sensor between the top and bottom sensors: no model to draw");
  }
  std::string s = time_axis(fit.dated);
  const auto& times = fit.fit.data.times_h;
  // The conditional yields a temporary vector, a copy of the test times or an empty one, and
  // binding it to a const reference keeps it alive to the end of the function.
  const auto& test_times = fit.test ? fit.test->data.times_h : std::vector<double>{};
  const double first =
      test_times.empty() ? times.front() : std::min(times.front(), test_times.front());
  const double last = test_times.empty() ? times.back() : std::max(times.back(), test_times.back());
  s += time_range(first, last, fit.dated);
  // Rounded up, so that a curve stays within the limit: 2500 times give 1, 2501 give 2 and 6000
  // give 3.
  const std::size_t every = (times.size() + test_times.size() + most_points - 1) / most_points;
  const std::size_t shown = shown_depths(fit.fit.data.depths_cm).size();
  const std::string where =
      (shown < all ? "at " + std::to_string(shown) + " of the " + std::to_string(all) + " sensors"
                   : std::string("at the sensors")) +
      " in between" +
      (every > 1 ? "; points: one reading in " + std::to_string(every) : std::string());
  s += "set title " + gnuplot_lines(title, where) + "\n";
  // The axis names the clock only for a dated record whose clock is known; otherwise the label is
  // empty.
  const std::string axis = record.clock.empty() || !fit.dated ? "" : "time (" + record.clock + ")";
  s += "set ylabel " + gnuplot_string("temperature (°C)") + "\nset xlabel " + gnuplot_string(axis) +
       " noenhanced\nunset logscale\nset yrange [*:*]\nset key outside right\n";
  const auto [shade, unshade] = series_shading(fit);
  std::string plot = "plot ";
  const auto depths = shown_depths(fit.fit.data.depths_cm);
  for (std::size_t k = 0; k < depths.size(); ++k) {
    // One colour index for a sensor's points and its model line; the line has no title, so a
    // sensor takes one entry in the key.
    const std::string colour = "lc " + std::to_string(k + 1);
    plot += k == 0 ? "" : ", \\\n     ";
    // Column 1 is the time, then measured and modelled alternate: the first sensor has columns 2
    // and 3, the second 4 and 5. Only the points are thinned; the model line below reads its rows
    // in full.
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

// What a window panel draws: κ, or v with --advection.
struct Quantity {
  const char* symbol;  // "κ", "v"
  const char* tag;     // in block names: "k", "v"
  const char* unit;
  double EstimateRow::*value;
  Interval EstimateRow::*range;
};

constexpr Quantity kappa_quantity{"κ", "k", "cm²/h", &EstimateRow::kappa,
                                  &EstimateRow::kappa_range};
constexpr Quantity velocity_quantity{"v", "v", "cm/h", &EstimateRow::velocity,
                                     &EstimateRow::velocity_range};

// The window estimates the panel draws: the numerical fit's and the
// formulas' of one pair.
bool drawn(const EstimateRow& row, double pair_upper, const Quantity& q) {
  return row.window != "all" && std::isfinite(row.*q.value) &&
         (row.method == std::string("numerical") || row.upper_cm == pair_upper);
}

// "$k_numerical_sound << EOD": the window's time, the value, its interval
// (the value itself at both ends where there is none). With bars, each
// method a little to the side of the window's middle, so that their bars
// do not hide each other.
std::string window_block(const FieldFit& fit, std::size_t method, double pair_upper, bool sound,
                         const Quantity& q, bool bars) {
  std::string s;
  const double side = bars ? (static_cast<double>(method) - 1.5) * 0.1 : 0.0;
  for (const auto& row : fit.estimates) {
    if (row.method != methods[method].method || !drawn(row, pair_upper, q) ||
        (row.flags == 0) != sound) {
      continue;
    }
    const Interval& r = row.*q.range;
    const double value = row.*q.value;
    const double at = (row.start_h + row.end_h) / 2 + side * (row.end_h - row.start_h);
    s += record_time(at, fit.dated) + "," + exact_number(value) + "," +
         exact_number(r.known() ? r.low : value) + "," + exact_number(r.known() ? r.high : value) +
         "\n";
  }
  if (s.empty()) return s;  // nothing to plot: no block, no key entry
  return "$" + std::string(q.tag) + block_name(methods[method].method).substr(1) +
         (sound ? "_sound" : "_flagged") + " << EOD\n" + s + "EOD\n";
}

// The y axis: over the sound estimates and their intervals (all, when none
// is sound); for κ logarithmic only when they span more than a decade.
std::string value_axis(const FieldFit& fit, double pair_upper, const Quantity& q, bool bars,
                       std::size_t& off_scale) {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  for (const bool sound_only : {true, false}) {
    for (const auto& row : fit.estimates) {
      if (!drawn(row, pair_upper, q) || (sound_only && row.flags != 0)) continue;
      const Interval& r = row.*q.range;
      const double value = row.*q.value;
      low = std::min({low, value, r.known() && bars ? r.low : value});
      high = std::max({high, value, r.known() && bars ? r.high : value});
    }
    if (low <= high) break;
  }
  const bool logarithmic = q.tag == kappa_quantity.tag && (!(low > 0) || high > 10 * low);
  const double margin = 0.05 * (high - low) + 1e-3 * std::fabs(high);
  const double floor = q.tag == kappa_quantity.tag ? 0.0 : low - margin;
  const double bottom = logarithmic ? std::max(low, 1e-6) / 1.2 : std::max(floor, low - margin);
  const double top = logarithmic ? high * 1.2 : high + margin;
  off_scale = 0;
  for (const auto& row : fit.estimates) {
    if (drawn(row, pair_upper, q) && (row.*q.value < bottom || row.*q.value > top)) ++off_scale;
  }
  return std::string(logarithmic ? "set logscale y\n" + log_tics("y", bottom, top)
                                 : "unset logscale y\n") +
         "set yrange [" + exact_number(bottom) + ":" + exact_number(top) + "]\n";
}

// One method's plot clauses: bars for the sound estimates and hollow points
// for the flagged ones, or for a long run a line, over its interval's band
// for the numerical fit, with the flagged left out.
std::string window_clauses(const std::string& block, const MethodLine& m, bool sound, bool bars,
                           const std::string& title) {
  const std::string colour = std::string(" lc rgb '") + m.colour + "'";
  const std::string named = " title " + gnuplot_string(title);
  if (bars) {
    return block + (sound ? " using 1:2:3:4 with yerrorbars pt 7" : " using 1:2 with points pt 6") +
           " ps 0.6" + colour + named;
  }
  if (m.method != std::string("numerical")) {
    return block + " using 1:2 with lines lw 1" + colour + named;
  }
  return block + " using 1:3:4 with filledcurves fillstyle transparent solid 0.25 noborder" +
         colour + " title " + gnuplot_string(title + ": 95 % interval") + ", \\\n     " + block +
         " using 1:2 with lines lw 1.5" + colour + named;
}

std::string window_panel(const FieldFit& fit, const FitRequest& request, double pair_upper,
                         double pair_lower, const Quantity& q) {
  const std::string kind = window_name(request.window);
  std::size_t count = 0;
  std::size_t flagged = 0;
  for (const auto& row : fit.estimates) {
    count += drawn(row, pair_upper, q) ? 1 : 0;
    flagged += drawn(row, pair_upper, q) && row.flags != 0 ? 1 : 0;
  }
  const std::string what = std::string(q.symbol) + " of each " + kind + " window";
  if (count == 0) return empty_panel(what, "no " + kind + " window has an estimate");
  const bool bars = fit.windows <= most_bars;
  std::string s;
  std::string plot;
  const std::string pair = short_number(pair_upper) + "–" + short_number(pair_lower) + " cm";
  for (std::size_t k = 0; k < std::size(methods); ++k) {
    const MethodLine& m = methods[k];
    for (const bool sound : {true, false}) {
      const std::string block = window_block(fit, k, pair_upper, sound, q, bars);
      if (block.empty() || (!bars && !sound)) continue;
      s += block;
      const std::string title = std::string(m.method) +
                                (m.method == std::string("numerical") ? "" : " " + pair) +
                                (sound ? "" : ", flagged");
      plot += std::string(plot.empty() ? "plot " : ", \\\n     ") +
              window_clauses(block.substr(0, block.find(' ')), m, sound, bars, title);
    }
  }
  if (const EstimateRow* whole = whole_numerical(fit); whole && std::isfinite(whole->*q.value)) {
    plot += std::string(plot.empty() ? "plot " : ", \\\n     ") + exact_number(whole->*q.value) +
            " with lines dt 2 lw 1.5 lc rgb 'black' title " +
            gnuplot_string("whole period, numerical");
  }
  std::size_t off_scale = 0;
  s += time_axis(fit.dated) + value_axis(fit, pair_upper, q, bars, off_scale);
  const auto& times = fit.fit.data.times_h;
  s += times.empty() ? std::string("set xrange [*:*]\n")
                     : time_range(times.front(), times.back(), fit.dated);
  std::string subtitle = "formulas " + pair +
                         (bars ? "; bars: 95 % interval; hollow: flagged, no bars"
                               : "; " + std::to_string(flagged) + " flagged not drawn");
  if (off_scale > 0 && bars) {
    subtitle += "; " + std::to_string(off_scale) + " flagged off the scale";
  }
  s += "set title " + gnuplot_lines(what, subtitle) + "\nset ylabel " +
       gnuplot_string(std::string(q.symbol) + " (" + q.unit + ")") + "\n";
  s += "set key outside right\n";
  return s + plot + "\nunset logscale y\nset yrange [*:*]\nset ytics autofreq\n";
}

// The whole period's measured amplitudes (or lags) and depths: the ranges
// the depth panels show.
struct MeasuredRange {
  // The infinities mark an empty range: low stays above high until a value is taken in, and
  // callers test for that.
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  double shallowest = std::numeric_limits<double>::infinity();
  double deepest = -std::numeric_limits<double>::infinity();
};

MeasuredRange measured_range(const FieldFit& fit, bool amplitude) {
  MeasuredRange r;
  for (const auto& row : fit.harmonics) {
    // A sensor whose lag is not known lies below a pair the wave does not
    // travel down: its amplitude is left out too, and the depth axis ends
    // above it.
    if (row.window != "all" || !std::isfinite(row.lag_h)) continue;
    r.shallowest = std::min(r.shallowest, row.depth_cm);
    r.deepest = std::max(r.deepest, row.depth_cm);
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
           "]\n" + log_tics("x", r.low / 1.25, r.high * 1.25);
  }
  const double pad = 0.05 * (r.high - r.low) + 0.1;
  return s + "set xrange [" + exact_number(r.low - pad) + ":" + exact_number(r.high + pad) + "]\n";
}

std::string depth_panel(const FieldFit& fit, bool amplitude) {
  const MeasuredRange range = measured_range(fit, amplitude);
  const std::string title =
      amplitude ? "Whole period: amplitude" : "Whole period: lag behind the top sensor";
  const std::string subtitle = "formulas: the median of the sound pairs; band: κ's 95 % interval";
  if (!(range.low <= range.high)) {
    return empty_panel(title, "no sensor has a harmonic over the whole period");
  }
  std::string s =
      "set xdata\nset format x '%g'\nunset logscale\nset xtics norotate\nset xtics autofreq\n";
  s += "set ylabel " + gnuplot_string("depth (cm)") + "\nset key outside right\nset title " +
       gnuplot_lines(title, subtitle) + "\n";
  // Amplitudes fade exponentially: a log axis where they span more than a
  // decade, a linear one (with its tics) where they do not.
  s += "set xlabel " + gnuplot_string(amplitude ? "amplitude (°C)" : "lag (h)") + "\n";
  if (amplitude && range.high > 10 * range.low) s += "set logscale x\n";
  s += depth_ranges(range, amplitude);
  const int column = amplitude ? 7 : 8;
  const std::string x = amplitude ? "2" : "3";
  std::string plot = "plot ";
  const EstimateRow* numerical = whole_numerical(fit);
  if (numerical != nullptr && numerical->kappa_range.known()) {
    plot += "$numerical_band using " + x +
            ":1 with filledcurves closed fillstyle transparent solid 0.2 noborder lc rgb '" +
            methods[3].colour + "' title " + gnuplot_string("numerical, 95 %") + ", \\\n     ";
  }
  plot += gnuplot_string("harmonics.csv") +
          " skip 1 using (strcol(1) eq 'all' && strcol(8) ne '' ? $" + std::to_string(column) +
          " : 1/0):4 with points pt 7 ps 1.2 lc rgb 'black' title " + gnuplot_string("measured");
  for (const MethodLine& m : methods) {
    if (!std::isfinite(whole_period_median(fit.estimates, m.method, &EstimateRow::kappa))) continue;
    plot += ", \\\n     " + block_name(m.method) + " using " + x + ":1 with lines " + m.line +
            " lc rgb '" + m.colour + "' title " + gnuplot_string(m.method);
  }
  return s + plot + "\nset yrange [*:*]\nset xrange [*:*]\nunset xlabel\nset xtics autofreq\n";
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
        out += csv_number(v);
      }
    }
    out += "\n";
  }
}

}  // namespace

// Measured comes before model for each depth, the order series_panel's column numbers count on.
std::string picture_csv(const FieldFit& fit) {
  const auto shown = shown_depths(fit.fit.data.depths_cm);
  std::string out = "time";
  for (const double d : shown) {
    out += ",measured_" + exact_number(d) + "cm,model_" + exact_number(d) + "cm";
  }
  out += "\n";
  add_picture_rows(out, fit.fit, shown, fit.dated);
  if (fit.test) {
    // The blank line keeps gnuplot from joining the end of the fitted period to the start of the
    // test period.
    out += "\n";
    add_picture_rows(out, *fit.test, shown, fit.dated);
  }
  return out;
}

namespace {

// The picture's title: the record, its period, and the whole period's κ
// with its interval (the numerical fit's, else the shown pair's phase), and
// v with its interval where the estimate has one (--advection).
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
                       " κ = " + with_range(shown->kappa, shown->kappa_range) + " cm²/h";
  if (std::isfinite(shown->velocity)) {
    second += ", v = " + with_range(shown->velocity, shown->velocity_range) + " cm/h";
  }
  second += " (95 % interval), " + short_number(shown->upper_cm) + "–" +
            short_number(shown->lower_cm) + " cm";
  if (shown->flags != 0) second += "; flags: " + flags_text(shown->flags);
  return gnuplot_lines(first, second);
}

}  // namespace

namespace {

// gnuplot's terminal for a picture, by its name's ending: the same layout
// in PNG, SVG and PDF (the PDF's fonts in points, for a page).
std::string terminal_for(const std::string& picture, bool advection) {
  const std::string height = advection ? "1400" : "1000";
  const std::string ending = picture.substr(picture.rfind('.') + 1);
  if (ending == "svg") return "svg size 1400," + height + " dynamic font 'sans,10'";
  if (ending == "pdf") {
    return std::string("pdfcairo size 10in,") + (advection ? "10in" : "7.15in") + " font 'sans,7'";
  }
  return "pngcairo size 1400," + height + " font 'sans,10'";
}

}  // namespace

std::string fit_script(const FieldFit& fit, const FitRequest& request, const PictureChoice& choice,
                       const std::string& csv_name, const std::vector<std::string>& pictures,
                       const Record& record) {
  const bool advection = request.settings.advection;
  std::string s = script_start(
      {"The fit's picture", terminal_for(pictures.front(), advection), pictures.front()});
  // An empty cell is undefined in an expression: the model's lines break
  // where it has no value.
  s += "set datafile separator ','\nset grid\n";
  const HarmonicRow* top = top_harmonic(fit);
  double deepest = top == nullptr ? 0.0 : top->depth_cm;
  for (const auto& row : fit.harmonics) {
    if (row.window == "all" && std::isfinite(row.lag_h)) deepest = std::max(deepest, row.depth_cm);
  }
  if (top != nullptr) s += method_lines(fit, request, *top, deepest);
  const auto& sensors = record.sensors;
  std::size_t pair = 0;
  for (std::size_t k = 0; k + 1 < sensors.size(); ++k) {
    if (choice.pair_upper && sensors[k].depth_cm == *choice.pair_upper) pair = k;
  }
  const double upper = sensors.empty() ? 0.0 : sensors[pair].depth_cm;
  const double lower = sensors.size() < 2 ? upper : sensors[pair + 1].depth_cm;
  std::string panels = "set multiplot layout " + std::string(advection ? "3" : "2") + ",2 title " +
                       picture_title(fit, record, upper) + " noenhanced\n";
  panels += series_panel(fit, csv_name, record) +
            window_panel(fit, request, upper, lower, kappa_quantity);
  panels += depth_panel(fit, true) + depth_panel(fit, false);
  if (advection) panels += window_panel(fit, request, upper, lower, velocity_quantity);
  panels += "unset multiplot\n";
  s += panels;
  // The other formats: the same panels through their own terminals.
  for (std::size_t k = 1; k < pictures.size(); ++k) {
    s += "set terminal " + terminal_for(pictures[k], advection) + "\nset output " +
         gnuplot_string(pictures[k]) + "\n" + panels;
  }
  return s;
}
