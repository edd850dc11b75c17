#include "plotting/report/difference_map.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "text/numbers.hpp"

namespace report {

namespace {

// Depth samples of the heat map at most (see DepthRows).
constexpr std::size_t max_depth_samples = 1000;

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
// Depths not evenly apart (a long run's every m-th node with the time
// panel's depths between) go to the nearest of evenly spaced rows as wide
// as their widest gap, which the image needs.
struct DepthRows {
  std::vector<std::size_t> row_of_depth;  // the image's row of each written depth
  std::vector<double> depth_cm;           // each image row's depth
};

// Whether the written depths lie evenly apart.
bool evenly_apart(const std::vector<ProfileRow>& rows) {
  for (std::size_t i = 2; i < rows.size(); ++i) {
    const double gap = rows[i].depth_cm - rows[i - 1].depth_cm;
    const double first = rows[1].depth_cm - rows[0].depth_cm;
    if (std::fabs(gap - first) > 1e-9 * std::max(1.0, std::fabs(first))) {
      return false;
    }
  }
  return true;
}

DepthRows uneven_depth_rows(const ReportRun& run) {
  const std::vector<ProfileRow>& written = run.last_rows;
  const double top = written.front().depth_cm;
  double width = (written.back().depth_cm - top) / static_cast<double>(max_depth_samples - 1);
  for (std::size_t i = 1; i < written.size(); ++i) {
    width = std::max(width, written[i].depth_cm - written[i - 1].depth_cm);
  }
  DepthRows rows;
  for (const ProfileRow& row : written) {
    const auto k = static_cast<std::size_t>(std::lround((row.depth_cm - top) / width));
    rows.row_of_depth.push_back(k);
  }
  for (std::size_t k = 0; k <= rows.row_of_depth.back(); ++k) {
    rows.depth_cm.push_back(top + static_cast<double>(k) * width);
  }
  return rows;
}

DepthRows depth_rows(const ReportRun& run) {
  if (run.depth_count > 2 && !evenly_apart(run.last_rows)) {
    return uneven_depth_rows(run);
  }
  const std::size_t per_row =
      std::max<std::size_t>(1, (run.depth_count + max_depth_samples - 1) / max_depth_samples);
  DepthRows rows;
  for (std::size_t i = 0; i < run.depth_count; ++i) {
    rows.row_of_depth.push_back(i / per_row);
  }
  for (std::size_t first = 0; first < run.depth_count; first += per_row) {
    // Runs of depths evenly apart, as the image needs, from the first depth
    // and the spacing.
    const double centre = static_cast<double>(first) + static_cast<double>(per_row - 1) / 2;
    rows.depth_cm.push_back(per_row == 1 ? run.last_rows[first].depth_cm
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
  std::vector<double> values(count, std::numeric_limits<double>::quiet_NaN());
  for (std::size_t i = 0; i < run.depth_count; ++i) {
    double& value = values[rows.row_of_depth[i]];
    if (std::isfinite(column[i]) && !(std::fabs(column[i]) <= std::fabs(value))) {
      value = column[i];
    }
  }
  for (std::size_t k = 0; k < count; ++k) {
    const double value = values[k];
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

}  // namespace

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

}  // namespace report
