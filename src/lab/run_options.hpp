// soillab's options and the checks behind them. CLI11 reads "nan" and "inf"
// as numbers and takes "0x10" for 16, so numbers are checked here: a finite
// decimal number inside a range. A failed check reads "<value> is not
// <what the option accepts>"; the check's name is that text, so that a
// missing value can be explained the same way.
#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

#include "lab/lab_case.hpp"

// Accepts a finite number from low to high, both included.
CLI::Validator number_from_to(double low, double high);

// Accepts a finite number above 0.
CLI::Validator number_above_zero();

// Accepts one of names; what says what they are in the message ("a built-in soil").
CLI::Validator one_of(const std::vector<std::string>& names, const std::string& what);

// What an option accepts, as its check names it; "" when it has no check.
std::string accepted_by(const CLI::Option& option);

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
