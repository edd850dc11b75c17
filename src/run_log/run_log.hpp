// The record a run leaves in its folder, run.json, so that a month later
// anyone can say how its files were made: the command as given, the
// program's version, the settings as resolved (defaults filled in), when it
// ran and on which clock, the files it read with their sizes and SHA-256
// sums, the files it wrote and the summary it printed.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

inline constexpr const char* run_record_name = "run.json";

struct RunRecordInputs {
  std::vector<std::string> command;  // the words as given, the program's name first
  std::string version;               // "soillab 1.0"
  nlohmann::ordered_json settings = nlohmann::ordered_json::object();  // by option name
  std::chrono::system_clock::time_point started = std::chrono::system_clock::now();
  std::vector<std::string> inputs;  // the files read, as named
  std::string summary;              // the console summary, as printed
  std::vector<std::string> files;   // the files written beside run.json
};

// The record as JSON text: inputs with each input file's size and SHA-256
// sum, and the clock (started, finished, its offset from UTC and name).
// error is "" or one line naming an input file that cannot be read.
std::string run_record_json(const RunRecordInputs& inputs,
                            std::chrono::system_clock::time_point finished, std::string& error);

// Writes dir/run.json, finished now; "" or one line naming what failed.
std::string write_run_record(const std::string& dir, const RunRecordInputs& inputs);

// A moment on this machine's clock as ISO 8601 with its offset:
// "2026-06-01T13:00:05+02:00".
std::string local_time_text(std::chrono::system_clock::time_point when);

// The command line as the program was started, kept once by main for every
// command's record.
void remember_command_line(int argc, const char* const* argv);
const std::vector<std::string>& remembered_command_line();
