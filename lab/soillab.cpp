// soillab: asks the soil model "what if" (other soils, grids, weights and
// boundary treatments) and shows that its numerics converge as theory says.
// Everything runs in memory; each command writes CSV files and gnuplot
// pictures into a fresh run directory.
#include <CLI/CLI.hpp>

#include <iostream>
#include <vector>

#include "commands.hpp"

int main(int argc, char** argv) {
  CLI::App app{"soillab: the soil temperature model, asked \"what if\""};
  app.require_subcommand(1);
  const std::vector<LabCommand> commands = {
      add_run_command(app),
      add_soils_command(app),
      add_stability_command(app),
      add_convergence_command(app),
  };
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    // One line, the option and what it accepts; bad input writes nothing.
    std::cerr << "soillab: " << e.what() << '\n';
    return 2;
  }
  for (const auto& command : commands) {
    if (command.command->parsed()) {
      return command.run();
    }
  }
  return 2;
}
