// Where a run's files go.
#pragma once

#include <string>

// Creates the run directory and stores its path in dir: requested, which must
// be new or empty (old files would be taken for this run's), or, when
// requested is empty, a new runs/<date-time>/ under the current directory.
// Returns "" or one line naming the directory and the reason.
std::string make_run_directory(const std::string& requested, std::string& dir);
