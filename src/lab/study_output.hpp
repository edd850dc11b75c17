// What every soillab command does with its run directory: make it and say
// where it is; the files themselves go through write_study_files.
#pragma once

#include <string>
#include <vector>

#include "plotting/report_files.hpp"

// Makes the run directory (requested, or a new runs/<date-time>/ when empty),
// stores its path in dir and says where it is. Returns false after one line
// on standard error when it cannot be made.
bool prepare_study(const std::string& requested, std::string& dir);

// "files: <dir>/<name>, …" and a line feed: the last line of every command,
// naming every file it wrote.
std::string files_line(const std::string& dir, const std::vector<std::string>& names);
