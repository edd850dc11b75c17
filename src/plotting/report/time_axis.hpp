// The report's time axis, shared by the time panel and the heat map: in
// days when the run spans more than three, else in hours, with round tics.
#pragma once

#include <string>

#include "plotting/report/report_run.hpp"

namespace report {

// The time axis of the time panel and the heat map: in days when the run
// spans more than three, else in hours; the data stay in hours.
struct TimeAxis {
  bool in_days = false;
  std::string tics;

  // gnuplot's column c of a data block, in the axis's unit.
  std::string column(int c) const;
  // The axis's label, format, range (given in hours) and tics.
  std::string settings(AxisRange range_h) const;
};

// Time ranges: the series from the first to the last step (a lone step in
// the middle of its own spacing), the heat map to the outer edges of its
// cells, whose span sets the unit and the tics of both.
AxisRange series_time_range(const ReportRun& run);
AxisRange map_time_range(const ReportRun& run);

// The run's time axis, from the heat map's span.
TimeAxis time_axis(const ReportRun& run);

}  // namespace report
