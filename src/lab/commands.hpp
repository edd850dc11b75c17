// soillab's subcommands. Each add_* function declares one subcommand and its
// options on app; main runs the one that was chosen.
#pragma once

#include <CLI/CLI.hpp>

#include <functional>

// A declared subcommand and what running it does: returns the exit status
// (0 done, 1 a failure while running, 2 bad input; nothing written for 2;
// soillab network: 3 when some stations failed and the others were fitted).
struct LabCommand {
  CLI::App* command = nullptr;
  std::function<int()> run;
};

LabCommand add_run_command(CLI::App& app);          // soillab run: one case
LabCommand add_soils_command(CLI::App& app);        // soillab soils: the built-in soils
LabCommand add_stability_command(CLI::App& app);    // soillab stability: theta × mesh ratio map
LabCommand add_convergence_command(CLI::App& app);  // soillab convergence: observed orders
LabCommand add_compare_command(CLI::App& app);      // soillab compare: runs side by side
LabCommand add_fit_command(CLI::App& app);      // soillab fit: diffusivity from a measured record
LabCommand add_network_command(CLI::App& app);  // soillab network: every station of a network
LabCommand add_page_command(CLI::App& app);     // soillab page: where the page is
