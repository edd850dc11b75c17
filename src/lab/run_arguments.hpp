// soillab run's command line: its options declared from the run's option
// table, and the words CLI11 split them into handed, in the order given, to
// the case's one reader.
#pragma once

#include <CLI/CLI.hpp>

#include <map>
#include <string>
#include <vector>

#include "run_case/case_reader.hpp"

// Declares --dir PATH on command: the run directory, new or empty; "" keeps
// the default, a new runs/<date-time>/.
void add_dir_option(CLI::App& command, std::string& dir);

// The words of soillab run's options as CLI11 keeps them until they are read.
struct RunArguments {
  std::map<std::string, std::string> words;               // an option given once
  std::map<std::string, std::vector<std::string>> lists;  // --layer
  std::map<std::string, bool> flags;                      // --gif
};

// Declares run's options on command, keeping their words in arguments
// (which must outlive the parse).
void add_run_options(CLI::App& command, RunArguments& arguments);

// The options command was given, read in their order by the case's reader.
CaseReader read_run_arguments(const CLI::App& command);
