// The report's pieces share this: a run as the report reads it (ReportRun),
// where a panel lies, the numbers of its data blocks, the depth axes and the
// marks on them. Only the report's own files (plotting/report.cpp and this
// folder) use it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "model/step_record.hpp"
#include "plotting/report.hpp"

namespace report {

inline constexpr double hours_per_day = 24.0;
inline constexpr double infinity = std::numeric_limits<double>::infinity();
// Profiles drawn over the shown period, one every eighth of it.
inline constexpr int profiles_per_period = 8;

// A value for gnuplot's data blocks: what is not finite is missing.
std::string data_number(double value);

// A depth for a legend: a few digits, without the noise of (i − 0.5)·dz.
std::string depth_text(double depth_cm);

// The lowest and highest finite value seen; empty before the first.
struct Extent {
  double low = infinity;
  double high = -infinity;

  void widen(double value);
  void widen(const Extent& other) {
    widen(other.low);
    widen(other.high);
  }
  bool empty() const { return !(low <= high); }
  // Values on both sides of 0, which a 0 °C line then separates.
  bool crosses_zero() const { return low < 0 && high > 0; }
};

// seen with a twentieth of its span to spare (at least floor on each side),
// kept within the doubles an axis can hold: a blown-up run's values near the
// largest double would make its span, and so the axis, overflow to inf.
AxisRange padded_range(const Extent& seen, double floor);

// Distance between written nodes (cm). The first node lies half a cell
// below the surface, which gives the spacing of a single row.
double row_spacing_cm(const std::vector<ProfileRow>& rows);

// A step's bottom face when the step knows it and it lies below the
// deepest written row, else nan.
double known_bottom_cm(const StepRecord& step);

// How the steps are grouped for the series and the heat map: count bins of
// per_bin consecutive steps (the last one may be shorter); spacing_h is the
// mean time between steps.
struct TimeBins {
  std::size_t per_bin = 1;
  std::size_t count = 0;
  double spacing_h = 1;
};

TimeBins time_bins(const std::vector<StepRecord>& steps);

// Where a panel lies in the picture, as fractions of it.
struct Frame {
  double x = 0, y = 0, width = 1, height = 1;
};

// gnuplot's origin and size of a panel in frame.
std::string place(const Frame& frame);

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

  ReportRun(const std::vector<StepRecord>& all, const ReportOptions& given);

  double first_h() const { return steps.front().time_h; }
  double final_h() const { return steps.back().time_h; }
  bool has_layout(const StepRecord& step) const { return step.rows.size() == depth_count; }
  std::size_t bin_begin(std::size_t bin) const { return bin * bins.per_bin; }
  std::size_t bin_end(std::size_t bin) const {
    return std::min(steps.size(), (bin + 1) * bins.per_bin);
  }
};

// Depth, numerical and closed form of each row.
void write_rows(std::ostream& gp, const std::vector<ProfileRow>& rows);

// Axis settings shared by every depth-against-value chart: value along x,
// depth down from 0 to bottom_cm.
std::string depth_axes(const std::string& value_label, AxisRange value, double bottom_cm);

// The same for temperature along x.
std::string profile_axes(AxisRange temperature, double bottom_cm);

// Each panel clears the marks of the one before.
inline constexpr const char* no_marks = "unset arrow\nunset label\n";

// The faces between layers across a depth axis, each a thin dashed line
// named by its depth; faces outside the column are left out.
std::string interface_marks(const ReportRun& run);

// The 0 °C line: vertical where temperature runs along x (the profiles),
// horizontal where it runs up (the time panel).
std::string freezing_mark(bool vertical);

}  // namespace report
