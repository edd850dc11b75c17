// soillab's options, checked as soilview's are (command_line/checks.hpp).
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "lab/lab_case.hpp"

// Declares --dir PATH on command: the run directory, new or empty; "" keeps
// the default, a new runs/<date-time>/.
void add_dir_option(CLI::App& command, std::string& dir);

// What soillab run was asked on its command line.
struct RunOptions {
  LabCase lab_case;                   // the case, before --soil is applied
  std::string soil;                   // --soil, "" when not given
  std::string boundary = "soiltemp";  // --boundary: soiltemp or textbook
  std::string dir;                    // --dir, "" for a new runs/<date-time>/
  bool gif = false;                   // --gif
  bool capacity_given = false;        // --capacity was on the command line
  bool conductivity_given = false;    // --conductivity was on the command line
};

// Declares run's options on command, storing into options (which must
// outlive the parse). Call capture_given afterwards.
void add_run_options(CLI::App& command, RunOptions& options);

// Notes which of --capacity and --conductivity the command line gave.
void capture_given(const CLI::App& command, RunOptions& options);

// The case to run: --soil's capacity and conductivity unless given
// explicitly, and the boundary treatment by name.
LabCase resolve_case(const RunOptions& options);
