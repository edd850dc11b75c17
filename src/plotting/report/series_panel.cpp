/*
 * Draws temperature against time at a few depths from binned steps. series_rows picks row indices,
 * write_series_block writes one index per row with the extremes of each bin, and series_panel
 * plots those indices by position, so both must get the same shown_rows in the same order. The
 * indices refer to run.last_rows; steps with another number of rows are skipped, which keeps the
 * row lookups in range.
 */
#include "plotting/report/series_panel.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "plotting/gnuplot_script.hpp"
#include "text/numbers.hpp"

namespace report {

namespace {

// Taken in the order of the shown depths; a fifth depth starts again at the first colour.
const char* const series_colours[] = {"#d73027", "#fc8d59", "#4575b4", "#1a9850"};

// Steps of the lowest and the highest finite value of field at row among
// steps [begin, end), in time order; end for none.
std::pair<std::size_t, std::size_t> bin_extremes(const ReportRun& run, std::size_t row,
                                                 std::size_t begin, std::size_t end,
                                                 double ProfileRow::*field) {
  const auto& steps = run.steps;
  // end can stand for no value because it lies outside the bin; a bin without finite values
  // returns it twice.
  std::size_t lowest = end, highest = end;
  for (std::size_t s = begin; s < end; ++s) {
    if (!run.has_layout(steps[s]) || !std::isfinite(steps[s].rows[row].*field)) {
      continue;
    }
    const double value = steps[s].rows[row].*field;
    // The comparison is strict, so equal values keep the earliest step.
    if (lowest == end || value < steps[lowest].rows[row].*field) {
      lowest = s;
    }
    if (highest == end || value > steps[highest].rows[row].*field) {
      highest = s;
    }
  }
  // For 9, 2, 5 at steps 6, 7, 8 the highest is step 6 and the lowest step 7, giving (6, 7): the
  // line then runs through the bin's peaks in time order.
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
  // The two curves may peak at different steps, so each is searched apart and carries its own time
  // column.
  const auto numerical = bin_extremes(run, row, begin, end, &ProfileRow::numerical_C);
  const auto closed_form = bin_extremes(run, row, begin, end, &ProfileRow::closed_form_C);
  gp << series_point(run, row, numerical.first, end, &ProfileRow::numerical_C) << ' '
     << series_point(run, row, closed_form.first, end, &ProfileRow::closed_form_C) << '\n';
  // With one step both extremes are the same sample. For 4000 steps, bins of 3 make 1334 bins, the
  // last of one step, hence 2667 rows per depth.
  if (end - begin > 1) {
    gp << series_point(run, row, numerical.second, end, &ProfileRow::numerical_C) << ' '
       << series_point(run, row, closed_form.second, end, &ProfileRow::closed_form_C) << '\n';
  }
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

}  // namespace

std::vector<std::size_t> series_rows(const std::vector<ProfileRow>& rows,
                                     const std::vector<double>& targets_cm) {
  std::vector<std::size_t> chosen;
  if (rows.empty()) {
    return chosen;
  }
  for (const double target : targets_cm) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
      // Strict, so that between rows at 5 and 15 cm a target of 10 cm stays with the one at 5.
      if (std::fabs(rows[i].depth_cm - target) < std::fabs(rows[best].depth_cm - target)) {
        best = i;
      }
    }
    // Two targets nearest the same row would draw the same curve twice.
    if (std::find(chosen.begin(), chosen.end(), best) == chosen.end()) {
      chosen.push_back(best);
    }
  }
  return chosen;
}

void write_series_block(std::ostream& gp, const ReportRun& run,
                        const std::vector<std::size_t>& shown_rows) {
  gp << "$series << EOD\n";
  for (const std::size_t row : shown_rows) {
    for (std::size_t bin = 0; bin < run.bins.count; ++bin) {
      write_series_bin(gp, run, row, bin);
    }
    // Two blank lines end a gnuplot index, so the k-th shown row becomes index k.
    gp << "\n\n";
  }
  gp << "EOD\n";
}

void series_panel(std::ostream& gp, const ReportRun& run,
                  const std::vector<std::size_t>& shown_rows, const TimeAxis& time,
                  const Frame& frame) {
  // One bin means one step here, and a line through a single point would not show.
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
  // A plot command needs an item; NaN draws nothing but keeps the axes.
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

}  // namespace report
