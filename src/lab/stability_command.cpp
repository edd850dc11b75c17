/*
 * Runs the scheme over a grid of weights θ and mesh ratios r, compares where it blew up with where
 * theory calls it unstable, and writes data, script and picture. One vector of cells feeds both
 * the CSV text and the console summary, so the two describe the same runs. The run directory is
 * made before the map is computed, so an unusable path fails before any run is made.
 */
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "lab/commands.hpp"
#include "lab/run_arguments.hpp"
#include "lab/stability_output.hpp"
#include "lab/study_output.hpp"
#include "text/numbers.hpp"

namespace {

// 0, 0.05, … 1 and twelve ratios a decade (r = 1 among them): fine enough for a
// readable map, and all 525 runs take well under a second.
constexpr int map_thetas = 21;
constexpr int map_mesh_ratios = 25;

std::string cell_text(const StabilityCell& cell) {
  return "θ = " + short_number(cell.theta, 3) + ", r = " + short_number(cell.mesh_ratio, 3) +
         ": largest difference " + short_number(cell.max_difference_C, 3) + " °C, " +
         (cell.stable_in_theory ? "stable" : "unstable") + " in theory";
}

// Why a cell that is unstable in theory may still look tame after three days:
// its fastest mode has not grown far enough yet.
std::string growth_text(const StabilityCell& cell) {
  // Starts with a semicolon because it continues the line that cell_text began.
  return "; the fastest-growing mode grows " + short_number(cell.growth_in_theory, 3) +
         "-fold in its " + std::to_string(cell.steps) + " steps";
}

// What the map found, as the console tells it.
std::string stability_summary(const std::vector<StabilityCell>& cells) {
  const StabilitySummary summary = summarize_stability(cells);
  std::ostringstream out;
  out << "stability map: " << map_thetas << " weights θ from 0 to 1 × " << map_mesh_ratios
      << " mesh ratios r from 0.1 to 10, " << summary.cells
      << " three-day runs with soiltemp's boundary order\n";
  // At θ = 0.25 the limit is 1/(2·0.5) = 1, so a cell with r above 1 counts as unstable; from θ =
  // 0.5 on there is no limit.
  out << "blew up (largest difference above " << short_number(blown_up_difference_C, 3)
      << " °C, inf or nan): " << summary.blown_up << " runs; unstable in theory ("
      << "θ < 0.5 and r > 1/(2·(1 − 2θ))): " << summary.unstable_in_theory << " cells\n";
  if (summary.disagreements == 0) {
    out << "measurement agrees with theory in every cell\n";
  } else {
    out << "measurement agrees with theory in " << summary.cells - summary.disagreements << " of "
        << summary.cells << " cells; it differs at:\n";
    for (const auto& cell : summary.disagreeing) {
      out << "  " << cell_text(cell) << growth_text(cell) << '\n';
    }
  }
  // One more run, not a lookup in cells: it is reported whatever grid the map used and is not
  // among the counts above.
  out << "soiltemp's case: " << cell_text(run_stability_cell(0.7, 1.0)) << '\n';
  return out.str();
}

int run_stability(const std::string& requested_dir) {
  RunRecordInputs record = start_run_record();
  std::string dir;
  if (!prepare_study(requested_dir, dir)) {
    return 1;
  }
  const auto thetas = stability_thetas(map_thetas);
  const auto ratios = stability_mesh_ratios(map_mesh_ratios);
  const auto cells = run_stability_map(thetas, ratios);

  const StudyFiles files{"stability.csv", stability_csv(cells), "stability.gp",
                         stability_script(thetas, ratios, "stability.csv", "stability.png"),
                         "stability.png"};
  if (!write_study(dir, files)) {
    return 1;
  }
  record.settings["theta"] = thetas;
  record.settings["mesh_ratio"] = ratios;
  // Building the summary makes a run of its own, so the text is built once and used for both
  // record and console.
  record.summary = stability_summary(cells);
  std::cout << record.summary;
  return finish_study(dir, record, study_file_names(files)) ? 0 : 1;
}

}  // namespace

LabCommand add_stability_command(CLI::App& app) {
  auto dir = std::make_shared<std::string>();
  LabCommand command;
  command.command = app.add_subcommand(
      "stability", "map the largest difference over weight theta and mesh ratio r");
  add_dir_option(*command.command, *dir);
  command.run = [dir] { return run_stability(*dir); };
  return command;
}
