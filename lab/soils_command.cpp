#include <iostream>

#include "commands.hpp"

LabCommand add_soils_command(CLI::App& app) {
  LabCommand command;
  command.command = app.add_subcommand("soils", "not built yet");
  command.run = [] {
    std::cerr << "soillab: soils is not built yet\n";
    return 1;
  };
  return command;
}
