/*
 * Registers a subcommand that prints one line on standard error and returns 1.
 */
#include <iostream>

#include "commands.hpp"

LabCommand add_run_command(CLI::App& app) {
  LabCommand command;
  command.command = app.add_subcommand("run", "not built yet");
  command.run = [] {
    std::cerr << "soillab: run is not built yet\n";
    return 1;
  };
  return command;
}
