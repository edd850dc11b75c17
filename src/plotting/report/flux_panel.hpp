// The report's flux panel: the heat flux through the faces at the
// profiles' times, beside the profiles, when the steps carry it.
#pragma once

#include <ostream>
#include <vector>

#include "plotting/report/report_run.hpp"
#include "plotting/report/shown_period.hpp"

namespace report {

// The heat flux through the faces of each profile that has them, one index
// each (depth, numerical, closed form); returns the profiles written, in
// index order.
std::vector<Profile> write_flux_block(std::ostream& gp, const std::vector<Profile>& profiles);

// The heat flux through the faces at the profiles' times, in their colours.
void flux_panel(std::ostream& gp, const ReportRun& run, const ShownPeriod& period,
                const std::vector<Profile>& flux_profiles, const Frame& frame);

}  // namespace report
