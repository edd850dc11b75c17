// history.csv: every recorded step of a run, one row per step and written
// depth. soilview and soillab run write it; soillab compare reads it back.
#pragma once

#include <string>
#include <vector>

#include "model/step_record.hpp"

// Its header line, without the line feed; a run whose soils hold water
// adds each node's ice content (cm³/cm³).
inline constexpr const char* history_header = "step,time_h,depth_cm,numerical_C,closed_form_C";
inline constexpr const char* history_ice_column = "ice_content";

// The file's text: the header, then one row per step and depth, every
// number in its shortest exact form (a value that overflowed, inf or nan,
// an empty cell); the ice column when the rows hold ice.
std::string history_csv(const std::vector<StepRecord>& steps);

// Reads the history.csv at path into steps. Returns "" or one line naming
// the file (and line) and what is wrong; a run that blew up (an empty cell,
// or inf or nan, in its numbers) is said to have.
std::string read_history(const std::string& path, std::vector<StepRecord>& steps);
