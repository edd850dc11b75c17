// The report's time panel: temperature against time at a few depths,
// numerical and closed form, a long run drawn by each bin's extremes.
#pragma once

#include <cstddef>
#include <ostream>
#include <vector>

#include "plotting/report/report_run.hpp"
#include "plotting/report/time_axis.hpp"

namespace report {

// Indices of the written rows nearest each target depth, each once, in the
// targets' order (a tie goes to the shallower row).
std::vector<std::size_t> series_rows(const std::vector<ProfileRow>& rows,
                                     const std::vector<double>& targets_cm);

// The data block $series: one index per shown depth.
void write_series_block(std::ostream& gp, const ReportRun& run,
                        const std::vector<std::size_t>& shown_rows);

// Temperature against time at the shown depths. A single sample is a
// point: filled numerical, open closed form.
void series_panel(std::ostream& gp, const ReportRun& run,
                  const std::vector<std::size_t>& shown_rows, const TimeAxis& time,
                  const Frame& frame);

}  // namespace report
