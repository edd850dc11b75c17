// soillab's options, checked as soilview's are (command_line/checks.hpp).
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "model/case_run.hpp"

// Declares --dir PATH on command: the run directory, new or empty; "" keeps
// the default, a new runs/<date-time>/.
void add_dir_option(CLI::App& command, std::string& dir);

// What soillab run was asked on its command line.
struct RunOptions {
  SoilCase lab_case;                              // the case, before --soil is applied
  std::string soil;                              // --soil, "" when not given
  std::string boundary = "soiltemp";             // --boundary: soiltemp or textbook
  std::string dir;                               // --dir, "" for a new runs/<date-time>/
  bool gif = false;                              // --gif
  bool capacity_given = false;                   // --capacity was on the command line
  bool conductivity_given = false;               // --conductivity was on the command line
  std::string time_step_option = "--dt-factor";  // which of --dt-factor, --dt, --mesh-ratio set dt
  std::string bottom = "closed-form";            // --bottom: closed-form, no-flux or a temperature
  std::string initial = "closed-form";           // --initial: closed-form or a temperature
  std::vector<std::string> layers;  // --layer DEPTH:SOIL or DEPTH:CAPACITY,CONDUCTIVITY
  std::string case_file;            // --case FILE, "" when not given
};

// Declares run's options on command, storing into options (which must
// outlive the parse). Call capture_given afterwards.
void add_run_options(CLI::App& command, RunOptions& options);

// Notes which of --capacity and --conductivity, and which time-step
// option, the command line gave.
void capture_given(const CLI::App& command, RunOptions& options);

// The case to run: --soil's capacity and conductivity unless given
// explicitly, the boundary treatment, bottom and start by name, the layers
// read from their words (each already checked by its option).
SoilCase resolve_case(const RunOptions& options);

// The option that sets a field of the case ("--dz"); "the soils" for the
// column's soils together.
std::string option_of_field(CaseField field);

// A layer as --layer gives it, "DEPTH:SOIL" or "DEPTH:CAPACITY,CONDUCTIVITY";
// false when the text is neither (or names no built-in soil).
bool read_layer(const std::string& text, SoilLayer& layer);
