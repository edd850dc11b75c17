#include "plotting/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "model/standard_case.hpp"
#include "plotting/gnuplot_script.hpp"
#include "plotting/report/difference_map.hpp"
#include "plotting/report/flux_panel.hpp"
#include "plotting/report/profiles_panel.hpp"
#include "plotting/report/report_run.hpp"
#include "plotting/report/series_panel.hpp"
#include "plotting/report/shown_period.hpp"
#include "plotting/report/time_axis.hpp"
#include "text/numbers.hpp"

// The report's pieces, one file per panel in plotting/report/.
using namespace report;

namespace {

// The surface swings between its lowest and highest and the profiles below it stay
// inside; this much to spare keeps the curves off the frame.
constexpr double fixed_axis_margin_C = 2.0;
// Depths whose course over time the report shows unless the run names its
// own: the written depths nearest these (cm).
constexpr double default_series_cm[] = {1.0, 5.0, 9.0, 15.0};
// Frames of profile.gif at most; a longer run shows every k-th step.
constexpr std::size_t max_animation_frames = 500;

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
  return padded_range(seen, 1.0);
}

double column_bottom_cm(const std::vector<ProfileRow>& rows) {
  if (rows.empty() || !std::isfinite(rows.back().depth_cm)) {
    return 1.0;
  }
  return rows.back().depth_cm + row_spacing_cm(rows) / 2;
}

namespace {

// The title over the panels: the run's steps and end, then the case's lines.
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
