// soillab: asks the soil model "what if" (other soils, grids, weights and
// boundary treatments) and shows that its numerics converge as theory says.
// Everything runs in memory; each command writes CSV files and gnuplot
// pictures into a fresh run directory.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>
#include <vector>

#include "command_line/command_line.hpp"
#include "lab/commands.hpp"
#include "run_log/run_log.hpp"

namespace {

int run_soillab(int argc, char** argv) {
  CLI::App app{"soillab: the soil temperature model, asked \"what if\"", "soillab"};
  add_version_flag(app);
  app.require_subcommand(0, 1);
  const std::vector<LabCommand> commands = {
      add_run_command(app),         add_soils_command(app),   add_stability_command(app),
      add_convergence_command(app), add_compare_command(app), add_fit_command(app),
      add_network_command(app),     add_page_command(app),
  };
  const CommandLine line = parse_command_line(app, argc, argv);
  remember_command_line(argc, argv);
  if (line.outcome == CommandLine::Outcome::refused) {
    // One line, the option and what it accepts; bad input writes nothing.
    std::cerr << "soillab: " << line.text << '\n';
    return 2;
  }
  if (line.outcome != CommandLine::Outcome::run) {
    std::cout << line.text;
    return 0;
  }
  for (const auto& command : commands) {
    if (command.command->parsed()) {
      return command.run();
    }
  }
  return 0;  // parse_command_line refuses a command line without a command
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run_soillab(argc, argv);
  } catch (const std::exception& e) {
    // Out of memory and the like: still one line and a failure status.
    std::cerr << "soillab: " << e.what() << '\n';
    return 1;
  }
}
