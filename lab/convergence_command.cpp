/*
 * Registers the convergence subcommand, which measures the observed orders in time and space for a
 * list of weights. Adding it only binds the options; the study starts when the stored closure is
 * called after parsing. Parser and closure share one options object: the first writes into it, the
 * second reads it. Weights typed by the user are checked while parsing, before the study gets
 * them.
 */
#include <charconv>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "commands.hpp"
#include "convergence.hpp"
#include "lab_case.hpp"
#include "study_output.hpp"

namespace {

struct ConvergenceOptions {
  std::vector<double> thetas = default_convergence_thetas;
  std::string dir;
};

// Each value of --theta: a plain number from 0 to 1 (no nan, no inf).
std::string check_weight(std::string& text) {
  double value = 0;
  // from_chars ignores the locale and skips no blanks. It stops at the first character it cannot
  // use, so "0.5x" is caught by comparing end with the end of the text; "nan" does parse, which is
  // why isfinite is asked too.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
      value < 0 || value > 1) {
    return "'" + text + "' is not a number from 0 to 1 (a list: 0.5,0.7,1)";
  }
  return {};
}

int run_convergence(const ConvergenceOptions& options) {
  std::string dir;
  if (const int status = prepare_study(options.dir, dir); status != 0) {
    return status;
  }
  std::vector<double> thetas = options.thetas;
  for (double& theta : thetas) {
    theta += 0.0;  // "-0" is 0: print it so
  }
  const auto series = run_convergence_study(thetas);
  const StudyFiles files{"convergence.csv", convergence_csv(series), "convergence.gp",
                         convergence_script(series, "convergence.csv", "convergence.png"),
                         "convergence.png"};
  if (std::string error = write_study_files(dir, files); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  std::cout << convergence_table(series);
  for (const double theta : thetas) {
    // Both studies run up to mesh ratio 1; below θ = 1/2 that may be beyond the limit.
    if (!stable_in_theory(theta, 1.0)) {
      std::cout << "note: θ = " << short_number(theta) << " is stable in theory only up to r = "
                << short_number(stable_mesh_ratio_limit(theta))
                << "; the levels above it blow up, and their orders mean nothing\n";
    }
  }
  std::cout << "files: " << dir << "/convergence.csv, " << dir << "/convergence.png\n";
  return 0;
}

}  // namespace

LabCommand add_convergence_command(CLI::App& app) {
  // Shared ownership, because the parser fills these options after this function has returned.
  auto options = std::make_shared<ConvergenceOptions>();
  LabCommand command;
  command.command = app.add_subcommand(
      "convergence", "observed orders in time and space, for both boundary treatments");
  command.command->add_option("--theta", options->thetas, "weights of the new time level, 0 to 1")
      ->delimiter(',')
      ->check(CLI::Validator(check_weight, "LIST"))
      ->default_str("0.5,0.7,1");
  command.command->add_option("--dir", options->dir,
                              "run directory, new or empty (default: runs/<date-time>/)");
  command.run = [options] { return run_convergence(*options); };
  return command;
}
