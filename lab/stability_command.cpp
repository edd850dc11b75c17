/*
 * Registers a subcommand that prints one line on standard error and returns status 1.
 */
#include <iostream>

#include "commands.hpp"

LabCommand add_stability_command(CLI::App& app) {
  LabCommand command;
  command.command = app.add_subcommand("stability", "not built yet");
  command.run = [] {
    std::cerr << "soillab: stability is not built yet\n";
    return 1;
  };
  return command;
}
