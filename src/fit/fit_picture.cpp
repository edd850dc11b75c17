#include "fit/fit_picture.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "field/times.hpp"
#include "fit/formulas.hpp"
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
  const double omega = 2 * std::numbers::pi / request.settings.period_h;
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

std::string series_panel(const FieldFit& fit, const std::string& csv_name, const Record& record) {
  std::string s = time_axis(fit.dated);
  const std::string axis = record.clock.empty() || !fit.dated ? "" : "time (" + record.clock + ")";
  const std::size_t all = fit.fit.data.depths_cm.size();
  const std::size_t shown = shown_depths(fit.fit.data.depths_cm).size();
  s += "set title 'Measured (points) and modelled (lines) at " +
       (shown < all ? std::to_string(shown) + " of the " + std::to_string(all) + " sensors"
                    : std::string("the sensors")) +
       " in between'\n";
  s += "set ylabel 'temperature (°C)'\nset xlabel " + gnuplot_string(axis) +
       " noenhanced\nunset logscale\nset key outside right\n";
  if (fit.test && !fit.test->data.times_h.empty()) {
    s += "set object 1 rect from " + axis_time(fit.test->data.times_h.front(), fit.dated) +
         ", graph 0 to " + axis_time(fit.test->data.times_h.back(), fit.dated) +
         ", graph 1 fillcolor rgb '#e8e8e8' fillstyle solid noborder behind\n";
    s += "set label 1 'test period' at " + axis_time(fit.test->data.times_h.front(), fit.dated) +
         ", graph 0.95 offset 1,0\n";
  }
  std::string plot = "plot ";
  const auto depths = shown_depths(fit.fit.data.depths_cm);
  for (std::size_t k = 0; k < depths.size(); ++k) {
    const std::string colour = "lc " + std::to_string(k + 1);
    plot += k == 0 ? "" : ", \\\n     ";
    plot += "'" + csv_name + "' skip 1 using 1:" + std::to_string(2 + 2 * k);
    plot += " with points pt 7 ps 0.4 " + colour + " title '" + short_number(depths[k]);
    plot += " cm', '' skip 1 using 1:" + std::to_string(3 + 2 * k) + " with lines " + colour;
    plot += " notitle";
  }
  return s + (depths.empty() ? "plot 1/0 notitle\n" : plot + "\n") +
         "unset object 1\nunset label 1\n";
}

std::string window_panel(const FieldFit& fit) {
  std::string s = time_axis(fit.dated);
  s += "set title 'Diffusivity of every window by method'\nset ylabel 'κ (cm²/h)'\n";
  s += "set logscale y\nset key outside right\n";
  std::string plot = "plot ";
  for (std::size_t k = 0; k < std::size(methods); ++k) {
    plot += std::string(k == 0 ? "" : ", \\\n     ") +
            "'estimates.csv' skip 1 using 2:(strcol(1) ne 'all' && strcol(4) eq '" +
            methods[k].method + "' && $7 > 0 ? $7 : 1/0) with points pt 7 ps 0.5 lc rgb '" +
            methods[k].colour + "' title '" + methods[k].method + "'";
  }
  return s + plot + "\n";
}

std::string depth_panel(const FieldFit& fit, bool amplitude) {
  std::string s = "set xdata\nset format x '%g'\nunset logscale\nset xtics norotate\n";
  s += "set yrange [*:*] reverse\nset ylabel 'depth (cm)'\nset key outside right\n";
  s += amplitude
           ? "set title 'Whole period: amplitude'\nset xlabel 'amplitude (°C)'\nset logscale x\n"
           : "set title 'Whole period: lag behind the top sensor'\nset xlabel 'lag (h)'\n";
  const int column = amplitude ? 7 : 8;
  std::string plot = "plot 'harmonics.csv' skip 1 using (strcol(1) eq 'all' ? $" +
                     std::to_string(column) +
                     " : 1/0):4 with points pt 7 ps 1.2 lc rgb 'black' title 'measured'";
  for (const MethodLine& m : methods) {
    if (!std::isfinite(whole_period_median(fit.estimates, m.method, &EstimateRow::kappa))) continue;
    plot += ", \\\n     " + block_name(m.method) + " using " + (amplitude ? "2" : "3") +
            ":1 with lines lw 2 lc rgb '" + m.colour + "' title '" + m.method + "'";
  }
  return s + plot + "\nset yrange [*:*] noreverse\n";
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
  if (fit.test) add_picture_rows(out, *fit.test, shown, fit.dated);
  return out;
}

std::string fit_script(const FieldFit& fit, const FitRequest& request, const std::string& csv_name,
                       const std::string& png_name, const Record& record) {
  std::string s =
      script_start({"The fit's picture", "pngcairo size 1400,1000 font 'sans,10'", png_name});
  // NaN is missing, not undefined: a curve filtered by depth stays joined.
  s += "set datafile separator ','\nset datafile missing NaN\nset grid\n";
  const HarmonicRow* top = top_harmonic(fit);
  double deepest = top == nullptr ? 0.0 : top->depth_cm;
  for (const auto& row : fit.harmonics) deepest = std::max(deepest, row.depth_cm);
  if (top != nullptr) s += method_lines(fit, request, *top, deepest);
  s += "set multiplot layout 2,2" +
       (record.station.empty() ? std::string()
                               : " title " + gnuplot_string(record.station) + " noenhanced") +
       "\n";
  s += series_panel(fit, csv_name, record) + window_panel(fit);
  s += depth_panel(fit, true) + depth_panel(fit, false);
  return s + "unset multiplot\n";
}
