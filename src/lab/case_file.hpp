// case.json: the options that make a run's case, so that a run can be made
// again (soillab run --case FILE) to the same bytes. It holds each option as
// soillab run takes it (the soil by name, or its numbers when they were
// given), the program's version, and, for the reader, what follows from them;
// the last is not read back.
#pragma once

#include <string>
#include <vector>

#include "model/case_run.hpp"
#include "lab/run_options.hpp"

// The text of case.json for a run asked by options, made by program (its
// version line), with the case's title and derived quantities for the reader.
std::string case_json(const RunOptions& options, const std::string& program, const CaseSetup& setup,
                      const std::string& title);

// The option words case.json at path holds ("--theta", "0.7", "--layer",
// "10:sand-dry", …), for the options not in given (those the command line
// gave itself, which override the file's). Returns "" or one line naming the
// file and what is wrong with it.
std::string read_case_file(const std::string& path, const std::vector<std::string>& given,
                           std::vector<std::string>& words);
