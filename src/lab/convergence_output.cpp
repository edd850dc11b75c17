/*
 * Turns the series of a convergence study into CSV rows, an aligned console table and a gnuplot
 * script, all returned as text. The script holds no measured points: it picks them out of the CSV
 * by column number and by matching study, boundary and θ, so the column order in convergence_csv
 * and the filters in series_plot must change together. convergence_script calls panel for time and
 * then for space; panel gets its axis range and reference lines from reference_for and adds a
 * series_plot clause per matching series.
 */
#include "lab/convergence_output.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plotting/report_files.hpp"
#include "studies/stability_map.hpp"
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"
#include "text/width.hpp"

std::string convergence_csv(const std::vector<ConvergenceSeries>& series) {
  // A blown-up level's difference may be inf or nan: an empty cell, and blew_up says why.
  std::string out = "study,boundary,theta,dz_cm,dt_h,max_difference_C,observed_order,blew_up\n";
  for (const auto& s : series) {
    // The first three cells are the key by which series_plot finds the rows of a series again.
    const std::string prefix =
        refined_step_name(s.study) + "," + boundary_name(s.boundary) + "," + csv_number(s.theta);
    for (std::size_t k = 0; k < s.levels.size(); ++k) {
      const ConvergenceLevel& level = s.levels[k];
      // The first level has no order; a level after a blown-up one has none either.
      out += prefix + "," + csv_number(level.dz_cm) + "," + csv_number(level.dt_h) + "," +
             csv_number(level.max_difference_C) + "," +
             (k == 0 ? std::string{} : csv_number(level.observed_order)) + "," +
             (level.blown_up ? "1" : "0") + "\n";
    }
  }
  return out;
}

std::string convergence_table(const std::vector<ConvergenceSeries>& series) {
  std::string out;
  // One pass over the series per study groups the rows by study whatever order the series come in.
  for (const RefinedStep study : {RefinedStep::time, RefinedStep::space}) {
    const bool time = study == RefinedStep::time;
    // The header waits for the first matching series, so a study without series prints nothing.
    bool header = false;
    for (const auto& s : series) {
      if (s.study != study) {
        continue;
      }
      if (!header) {
        out += time ? "time: dz = 2 cm, dt halved; largest difference between successive "
                      "levels at their shared steps\n"
                    : "space: mesh ratio 1, dz halved; largest |numerical - closed form|\n";
        out += pad_right("boundary", 10) + pad_right("θ", 5) +
               pad_left(time ? "dt (h)" : "dz (cm)", 10) + pad_left("difference (°C)", 17) +
               pad_left("order", 8) + pad_left("theory", 8) + "\n";
        header = true;
      }
      for (std::size_t k = 0; k < s.levels.size(); ++k) {
        const ConvergenceLevel& level = s.levels[k];
        // Boundary, θ and the expected order stand on a series' first row and are blank below it.
        // The blow-up test comes before the NaN test, so a blown-up level reads "blew up" and not
        // "-", which is left for a level that merely has no order.
        std::string line =
            pad_right(k == 0 ? boundary_name(s.boundary) : "", 10) +
            pad_right(k == 0 ? exact_number(s.theta) : "", 5) +
            pad_left(time ? fixed_number(level.dt_h, 5) : exact_number(level.dz_cm), 10) +
            pad_left(scientific_number(level.max_difference_C, 3), 17) +
            pad_left(level.blown_up                     ? "blew up"
                     : std::isnan(level.observed_order) ? "-"
                                                        : fixed_number(level.observed_order, 2),
                     8) +
            pad_left(k == 0 ? "" : std::to_string(s.expected_order), 8);
        // Cuts trailing blanks: from the second level on, the theory cell is eight spaces.
        out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
      }
    }
    if (header && time) {
      out += "\n";
    }
  }
  if (std::any_of(series.begin(), series.end(), [](const ConvergenceSeries& s) {
        return std::any_of(s.levels.begin(), s.levels.end(),
                           [](const ConvergenceLevel& l) { return l.blown_up; });
      })) {
    out += "blew up: the level's runs grew past " + short_number(blown_up_difference_C) +
           " °C (or to inf or nan); it has no order, the next level none either, and the "
           "picture leaves it out\n";
  }
  return out;
}

namespace {

// The reference lines of one panel start at the coarsest step: slope 1 above
// the largest difference there, slope 2 below the smallest, so that each runs
// beside the series instead of through them.
struct Reference {
  double above = 0;           // where slope 1 starts (°C)
  double below = 0;           // where slope 2 starts (°C)
  std::vector<double> steps;  // the step sizes of the levels, coarsest first
};

// Finds where the reference lines start, from the first level of each series of the study. First
// differences of 0.04 and 0.01 °C give above = 0.08 and below = 0.005. With no usable first level
// the starts are 1.0 and 0.1, so the script still gets valid numbers.
Reference reference_for(const std::vector<ConvergenceSeries>& series, RefinedStep study) {
  Reference ref;
  double largest = 0;
  double smallest = std::numeric_limits<double>::infinity();
  for (const auto& s : series) {
    if (s.study != study || s.levels.empty()) {
      continue;
    }
    // The steps come from the first series that has levels; the axis range and tics therefore fit
    // the others as long as they use the same steps.
    if (ref.steps.empty()) {
      for (const auto& level : s.levels) {
        ref.steps.push_back(study == RefinedStep::time ? level.dt_h : level.dz_cm);
      }
    }
    const double first = s.levels.front().max_difference_C;
    // Skips values that a log axis cannot show or that would push the lines away: zero, NaN (the
    // comparison is false) and blown-up levels.
    if (!s.levels.front().blown_up && first > 0) {
      largest = std::fmax(largest, first);
      smallest = std::fmin(smallest, first);
    }
  }
  ref.above = largest > 0 ? 2 * largest : 1.0;
  ref.below = std::isfinite(smallest) ? smallest / 2 : 0.1;
  return ref;
}

// The plot clause of one series, read from the CSV: only its own rows get a
// defined x, the others are left out.
std::string series_plot(const ConvergenceSeries& one, const std::string& csv_name, int colour) {
  // The clause opens with a comma and a line continuation, so it must follow another clause of the
  // same plot command. In the CSV $3 is θ, $4 dz, $5 dt and $6 the difference; 1/0 is gnuplot's
  // undefined value and drops the point. θ is compared as a number, so its text here must read
  // back equal to the CSV's.
  const bool time = one.study == RefinedStep::time;
  const bool soiltemp = one.boundary == BoundaryTreatment::soiltemp;
  const std::string boundary = boundary_name(one.boundary);
  const std::string theta = exact_number(one.theta);
  return ", \\\n     '" + csv_name + "' skip 1 using (strcol(1) eq '" +
         refined_step_name(one.study) + "' && strcol(2) eq '" + boundary + "' && $3 == " + theta +
         (time ? " ? $5" : " ? $4") + " : 1/0):($6 <= " + exact_number(blown_up_difference_C) +
         " ? $6 : 1/0) with linespoints linewidth 2 linecolor " + std::to_string(colour) +
         (soiltemp ? " dashtype 2 pointtype 6" : " dashtype 1 pointtype 7") +
         " title '{/Symbol q} = " + theta + ", " + boundary + "'";
}

std::string panel(const std::vector<ConvergenceSeries>& series, RefinedStep study,
                  const std::string& csv_name) {
  const bool time = study == RefinedStep::time;
  const Reference ref = reference_for(series, study);
  std::string s;
  s += time ? "set title 'Time: dz = 2 cm, dt halved (difference between successive levels)'\n"
            : "set title 'Space: mesh ratio 1, dz halved (difference to the closed form)'\n";
  s += time ? "set xlabel 'time step dt (h)'\n" : "set xlabel 'node spacing dz (cm)'\n";
  if (!ref.steps.empty()) {
    // The steps run from coarsest to finest, so back() is the lower end. Steps 8, 4, 2 give the
    // range 1.333 to 12, a margin of equal width on both sides of a log axis.
    s += "set xrange [" + exact_number(ref.steps.back() / 1.5) + ":" +
         exact_number(ref.steps.front() * 1.5) + "]\n";
    std::string tics;
    for (const double step : ref.steps) {
      tics += (tics.empty() ? "" : ", ") + std::string("'") + short_number(step, 3) + "' " +
              exact_number(step);
    }
    s += "set xtics (" + tics + ")\n";
  }
  // h0 is the coarsest step, where x / h0 is 1 and both lines take their starting heights. Half
  // that step halves the slope 1 line and quarters the slope 2 line.
  s += "h0 = " + exact_number(ref.steps.empty() ? 1.0 : ref.steps.front()) + "\n";
  s += "plot " + exact_number(ref.above) +
       " * (x / h0) with lines dashtype 2 linewidth 2 linecolor rgb 'gray40' title 'slope 1', \\\n";
  s += "     " + exact_number(ref.below) +
       " * (x / h0)**2 with lines dashtype 3 linewidth 2 linecolor rgb 'gray40' title 'slope 2'";
  // Weights in order of appearance; the position plus one is the colour. Weights 0.5, 0.7, 1 get
  // colours 1, 2, 3, and the second boundary treatment of 0.7 finds colour 2 again.
  std::vector<double> seen;
  for (const auto& one : series) {
    if (one.study != study) {
      continue;
    }
    // One colour per weight; soiltemp's treatment dashed with open points.
    auto where = std::find(seen.begin(), seen.end(), one.theta);
    // push_back may move the vector's storage and invalidate the iterator, so it is taken anew.
    if (where == seen.end()) {
      seen.push_back(one.theta);
      where = seen.end() - 1;
    }
    const int colour = static_cast<int>(where - seen.begin()) + 1;
    s += series_plot(one, csv_name, colour);
  }
  s += "\n";
  return s;
}

}  // namespace

std::string convergence_script(const std::vector<ConvergenceSeries>& series,
                               const std::string& csv_name, const std::string& png_name) {
  std::string s;
  s += csv_picture_start("The convergence study", png_name, 1400, 620);
  s += "set logscale xy\n";
  s += "set format y '10^{%L}'\n";
  s += "set ylabel 'largest difference (°C)'\n";
  s += "set grid\n";
  s += "set key bottom right\n";
  s += "set samples 200\n";
  // Settings made above hold for both panels. gnuplot keeps settings from one plot to the next, so
  // panel sets title, x label, range and tics itself.
  s += "set multiplot layout 1,2\n";
  s += panel(series, RefinedStep::time, csv_name);
  s += panel(series, RefinedStep::space, csv_name);
  s += "unset multiplot\n";
  return s;
}
