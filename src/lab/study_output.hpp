// What every soillab command does with its run directory: make it and say
// where it is; the files themselves go through write_study_files.
#pragma once

#include <string>
#include <vector>

#include "plotting/report_files.hpp"
#include "run_log/run_log.hpp"

// Makes the run directory (requested, or a new runs/<date-time>/ when empty),
// stores its path in dir and says where it is. Returns false after one line
// on standard error when it cannot be made.
bool prepare_study(const std::string& requested, std::string& dir);

// "files: <dir>/<name>, …" and a line feed: the last line of every command,
// naming every file it wrote.
std::string files_line(const std::string& dir, const std::vector<std::string>& names);

// Writes a study's data, script and picture into dir (write_study_files);
// false after one line on standard error naming what failed.
bool write_study(const std::string& dir, const StudyFiles& files);

// The record of this command's run as it starts: the command line main kept,
// soillab's version and the clock; the command adds its settings, inputs and
// summary.
RunRecordInputs start_run_record();

// The end of every command: run.json written into dir beside files, then the
// files line naming them and run.json. false after one line on standard
// error when run.json cannot be written.
bool finish_study(const std::string& dir, RunRecordInputs& record,
                  const std::vector<std::string>& files);

// The files of a study: its data, its picture and its script.
std::vector<std::string> study_file_names(const StudyFiles& files);
