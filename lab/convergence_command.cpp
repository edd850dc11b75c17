#include <iostream>

#include "commands.hpp"

LabCommand add_convergence_command(CLI::App& app) {
  LabCommand command;
  command.command = app.add_subcommand("convergence", "not built yet");
  command.run = [] {
    std::cerr << "soillab: convergence is not built yet\n";
    return 1;
  };
  return command;
}
