/*
 * Defines the convergence subcommand. add_convergence_command binds the command-line options to a
 * shared struct and stores a closure, which later passes them to run_convergence. That function
 * prepares the directory, runs the study for the chosen weights, writes the CSV, script and
 * picture, then prints the table and closes the run record. A failure to prepare, write or finish
 * gives exit status 1.
 */
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_line/checks.hpp"
#include "lab/commands.hpp"
#include "lab/convergence_output.hpp"
#include "lab/run_arguments.hpp"
#include "lab/study_output.hpp"
#include "model/case_run.hpp"
#include "model/stability.hpp"
#include "text/numbers.hpp"

namespace {

// --theta is one word, "0.5,0.7,1", so that a second --theta is refused like
// any repeated option rather than added to the first.
struct ConvergenceOptions {
  std::string theta_list;  // --theta, "" when not given
  std::string dir;
};

int run_convergence(const ConvergenceOptions& options) {
  RunRecordInputs record = start_run_record();
  std::string dir;
  if (!prepare_study(options.dir, dir)) {
    return 1;
  }
  const std::vector<double> given_thetas = options.theta_list.empty()
                                               ? default_convergence_thetas
                                               : read_number_list(options.theta_list);
  std::vector<double> thetas;
  thetas.reserve(given_thetas.size());
  for (const double given : given_thetas) {
    // In IEEE arithmetic with default rounding, -0.0 + 0.0 is +0.0, and other values pass
    // unchanged.
    thetas.push_back(given + 0.0);  // "-0" is 0: print it so
  }
  const auto series = run_convergence_study(thetas);
  const StudyFiles files{"convergence.csv", convergence_csv(series), "convergence.gp",
                         convergence_script(series, "convergence.csv", "convergence.png"),
                         "convergence.png"};
  if (!write_study(dir, files)) {
    return 1;
  }
  record.settings["theta"] = thetas;
  record.summary = convergence_table(series);
  // Notes are appended before the summary is printed, so console and run record carry the same
  // text. The classical limit of the θ scheme is 1/(2(1 - 2θ)): θ = 0 gives 0.5, below the ratio 1
  // used here, so it gets a note.
  for (const double theta : thetas) {
    // Both studies run up to mesh ratio 1; below θ = 1/2 that may be beyond the limit.
    if (!stable_in_theory(theta, 1.0)) {
      record.summary +=
          "note: θ = " + short_number(theta, 3) +
          " is stable in theory only up to r = " + short_number(stable_mesh_ratio_limit(theta), 3) +
          "; the levels above it blow up, and their orders mean nothing\n";
    }
  }
  std::cout << record.summary;
  return finish_study(dir, record, study_file_names(files)) ? 0 : 1;
}

}  // namespace

LabCommand add_convergence_command(CLI::App& app) {
  // The parser writes into these fields after this function has returned, so they live on the
  // heap; the copy held by the closure keeps them alive until the run.
  auto options = std::make_shared<ConvergenceOptions>();
  LabCommand command;
  command.command = app.add_subcommand(
      "convergence", "observed orders in time and space, for both boundary treatments");
  command.command
      ->add_option("--theta", options->theta_list,
                   "weights of the new time level, each from 0 to 1 [default: 0.5,0.7,1]")
      ->type_name("LIST")
      ->check(number_list_from_to(0.0, 1.0));
  add_dir_option(*command.command, options->dir);
  command.run = [options] { return run_convergence(*options); };
  return command;
}
