// The report's heat map: numerical minus closed form over depth and time,
// a long run or a fine grid drawn by each bin's largest difference.
#pragma once

#include <ostream>

#include "plotting/report/report_run.hpp"
#include "plotting/report/time_axis.hpp"

namespace report {

// The data block $difference: one column per bin, centred on its steps (a
// single bin, like a single depth, as two half-width samples). Returns the
// largest magnitude written, which sets the colour scale: 1e-3 when every
// difference is 0.
double write_difference_block(std::ostream& gp, const ReportRun& run);

// Numerical minus closed form over depth and time, on a colour scale
// symmetric about 0 that reaches largest.
void difference_heat_map(std::ostream& gp, const ReportRun& run, const TimeAxis& time,
                         double largest, const Frame& frame);

}  // namespace report
