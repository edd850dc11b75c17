/*
 * Writes the heat fluxes as a gnuplot data block, then plots them against depth; write_flux_block
 * has to come first, as flux_panel's plot items address $flux by positions in the list it
 * returned.
 */
#include "plotting/report/flux_panel.hpp"

#include "plotting/report/profiles_panel.hpp"

namespace report {

namespace {

// The flux axis (W/m²): every finite flux of the period's steps, a
// twentieth of the span to spare (at least 0.5 W/m²).
AxisRange flux_axis(const ShownPeriod& period) {
  Extent seen;
  for (const StepRecord* step : period.steps) {
    for (const FaceFlux& face : step->faces) {
      seen.widen(face.numerical_W_m2);
      seen.widen(face.closed_form_W_m2);
    }
  }
  if (seen.empty()) {
    // Without a finite flux there is no span to pad.
    return {-1, 1};
  }
  return padded_range(seen, 0.5);
}

}  // namespace

std::vector<Profile> write_flux_block(std::ostream& gp, const std::vector<Profile>& profiles) {
  std::vector<Profile> written;
  for (const Profile& profile : profiles) {
    if (profile.step->faces.empty()) {
      continue;
    }
    // Opened at the first profile with faces, so a run without fluxes writes neither header nor
    // EOD.
    gp << (written.empty() ? "$flux << EOD\n" : "");
    for (const FaceFlux& face : profile.step->faces) {
      gp << data_number(face.depth_cm) << ' ' << data_number(face.numerical_W_m2) << ' '
         << data_number(face.closed_form_W_m2) << '\n';
    }
    gp << "\n\n";
    // Position here equals gnuplot's index: if the second of three profiles lacks faces, the third
    // becomes index 1 but keeps its slot, hence its colour.
    written.push_back(profile);
  }
  gp << (written.empty() ? "" : "EOD\n");
  return written;
}

void flux_panel(std::ostream& gp, const ReportRun& run, const ShownPeriod& period,
                const std::vector<Profile>& flux_profiles, const Frame& frame) {
  gp << place(frame) << no_marks
     << "set title \"Heat flux at the same times, downward positive\\n"
        "solid numerical, dashed closed form\"\n"
     << depth_axes("heat flux (W/m²)", flux_axis(period), run.bottom_cm) << interface_marks(run)
     << "unset key\nplot ";
  // No separator, as nothing precedes these items in the plot command.
  write_profile_items(gp, flux_profiles, period, true, "");
  gp << "\n";
}

}  // namespace report
