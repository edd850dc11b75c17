#include "plotting/report/report_run.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

#include "plotting/gnuplot_script.hpp"
#include "text/numbers.hpp"

namespace report {

namespace {

// Time samples of the series and the heat map at most. A long run (the lab
// may pass tens of thousands of steps) is drawn from bins of consecutive
// steps: the series by each bin's lowest and highest value, the heat map by
// each bin's largest difference, so that no peak is lost while report.gp
// stays at a few MB and gnuplot draws it in seconds.
constexpr std::size_t max_time_samples = 1500;

// The 0 °C line and the faces between layers: thin, so that they mark the
// axes without hiding a curve.
constexpr const char* freezing_colour = "#2b6cb0";
constexpr const char* interface_colour = "#505050";

}  // namespace

std::string data_number(double value) {
  return std::isfinite(value) ? exact_number(value) : std::string("NaN");
}

std::string depth_text(double depth_cm) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4g", depth_cm);
  return text;
}

void Extent::widen(double value) {
  if (std::isfinite(value)) {
    low = std::min(low, value);
    high = std::max(high, value);
  }
}

AxisRange padded_range(const Extent& seen, double floor) {
  constexpr double most = std::numeric_limits<double>::max() / 4;
  const double low = std::max(seen.low, -most);
  const double high = std::min(seen.high, most);
  const double margin = std::max(high / 20 - low / 20, floor);
  return {low - margin, high + margin};
}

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

double known_bottom_cm(const StepRecord& step) {
  const bool known = std::isfinite(step.bottom_C) && std::isfinite(step.bottom_cm) &&
                     (step.rows.empty() || step.bottom_cm > step.rows.back().depth_cm);
  return known ? step.bottom_cm : std::numeric_limits<double>::quiet_NaN();
}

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

std::string place(const Frame& frame) {
  return "set origin " + exact_number(frame.x) + "," + exact_number(frame.y) + "\nset size " +
         exact_number(frame.width) + "," + exact_number(frame.height) + "\n";
}

ReportRun::ReportRun(const std::vector<StepRecord>& all, const ReportOptions& given)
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

void write_rows(std::ostream& gp, const std::vector<ProfileRow>& rows) {
  for (const auto& row : rows) {
    gp << data_number(row.depth_cm) << ' ' << data_number(row.numerical_C) << ' '
       << data_number(row.closed_form_C) << '\n';
  }
}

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

}  // namespace report
