// The report's profiles panel: the shown period's profiles, numerical and
// closed form, over the period's minimum–maximum range.
#pragma once

#include <ostream>
#include <vector>

#include "plotting/report/report_run.hpp"
#include "plotting/report/shown_period.hpp"

namespace report {

// Per depth the lowest and highest finite temperature over every step of
// the period, numerical and closed form (empty where a depth has none,
// which is written as missing); from the surface and down to the bottom
// face where the steps know them.
struct Envelope {
  std::vector<double> depths_cm;
  std::vector<Extent> numerical;
  std::vector<Extent> closed_form;
  // Without a step of the period, or without depths, there is no range to show.
  bool drawn = false;

  // Everything the range holds.
  Extent all() const;
};

// The period's steps, and the run's own lowest and highest over every step
// of it where the run hands them over.
ShownPeriod with_full_range(ShownPeriod period, const ReportOptions& options);

// The range over the period's steps.
Envelope period_envelope(const ReportRun& run, const ShownPeriod& period);

// The data blocks: $profiles (an index per profile) and $envelope (when drawn).
void write_profiles_block(std::ostream& gp, const std::vector<Profile>& profiles);
void write_envelope_block(std::ostream& gp, const Envelope& envelope);

// Each profile solid (numerical) and dashed (closed form) in its mark's
// colour: the temperatures ($profiles, named by their times) or the fluxes
// ($flux), an index each, each item after separator. A long profile marks
// every few points only, so that its colour still shows between the markers.
void write_profile_items(std::ostream& gp, const std::vector<Profile>& profiles,
                         const ShownPeriod& period, bool flux, const char* separator);

// The period's profiles at the steps nearest every eighth of it (or at
// each step) over its range; the legend gives each one's own time.
void profiles_panel(std::ostream& gp, const ReportRun& run, const ShownPeriod& period,
                    const std::vector<Profile>& profiles, const Envelope& envelope,
                    const Frame& frame);

}  // namespace report
