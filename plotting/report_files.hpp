// Writing a run's report into its directory.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "step_record.hpp"

// Writes history.csv and report.gp into dir and runs gnuplot on report.gp,
// which draws report.png (and profile.gif with gif). Returns "" or one line
// naming the file and what went wrong.
std::string write_report_files(const std::string& dir, const std::vector<StepRecord>& steps,
                               bool gif, std::chrono::milliseconds timeout);
