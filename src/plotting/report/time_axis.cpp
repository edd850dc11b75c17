#include "plotting/report/time_axis.hpp"

#include <cmath>
#include <span>

#include "text/numbers.hpp"

namespace report {

namespace {

// A run longer than this is drawn against days rather than hours (h).
constexpr double longest_in_hours_h = 3 * hours_per_day;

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

}  // namespace

std::string TimeAxis::column(int c) const {
  return in_days ? "($" + std::to_string(c) + "/24)" : std::to_string(c);
}

std::string TimeAxis::settings(AxisRange range_h) const {
  const double unit_h = in_days ? hours_per_day : 1.0;
  // '%h' without the space flag the other axes use to line up a sign: time
  // is never negative, and gnuplot 5.4 writes '% h' tics with six decimals
  // ("0.000000100.000000...") when the heat map's first cell starts a hair
  // after 0, as it does for a long run kept every other step.
  return std::string("set xlabel 'model time (") + (in_days ? "days" : "h") + ")'\n" +
         "set format x '%h'\nset xtics norotate\n" + "set xrange [" +
         exact_number(range_h.low / unit_h) + ":" + exact_number(range_h.high / unit_h) + "]\n" +
         tics;
}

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

}  // namespace report
