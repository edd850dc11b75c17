// case.json: the options that make a run's case, so that a run can be made
// again (soillab run --case FILE) to the same bytes. It holds each option of
// the case as soillab run takes it (the soil by name, or its numbers when
// they were given), the program's version, and, for the reader, what follows
// from them; the last is not read back. Written and read from soillab run's
// option table.
#pragma once

#include <string>
#include <vector>

#include "run_case/case_reader.hpp"
#include "run_case/run_options.hpp"

// The text of case.json for a run asked by options, made by program (its
// version line), with the case's title and derived quantities for the reader.
std::string case_json(const RunOptions& options, const std::string& program, const CaseSetup& setup,
                      const std::string& title);

// Reads the case.json at path into reader, beneath what it has read already
// (the command line's own options, which override the file's), each key as
// if its option had been given. Returns "" or one line naming the file and
// what is wrong with it.
std::string read_case_file(const std::string& path, CaseReader& reader);

// The case's title and the angular frequency of its surface wave from the
// case.json at path, for soillab compare; a path that does not exist leaves
// both as they are (soiltemp's case). Returns "" or one line naming the file.
// With it, the start of the day the yearly wave peaks on (h), and the
// faces between its soils where its grid puts them (cm).
std::string read_case_summary(const std::string& path, std::string& title, double& omega,
                              double& annual_peak_h, std::vector<double>& faces_cm);
