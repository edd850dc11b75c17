// Writing a run's report, or any data file with the gnuplot script that
// draws it, into a run directory.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "model/step_record.hpp"
#include "plotting/report.hpp"

// A data file, the gnuplot script that reads it and the picture it draws,
// by name inside the run directory.
struct StudyFiles {
  std::string csv_name;     // the data, e.g. "stability.csv"
  std::string csv;          // its text
  std::string script_name;  // the gnuplot script, e.g. "stability.gp"
  std::string script;       // its text; it reads csv_name and draws png_name
  std::string png_name;     // the picture, e.g. "stability.png"
};

// The first lines of a script that draws a CSV file into png_name, a PNG of
// width × height pixels: what it draws and how to draw it again, the
// terminal, the output and the CSV separator.
std::string csv_picture_start(const std::string& what, const std::string& png_name, int width,
                              int height);

// Writes the data and the script into dir and runs gnuplot there (at most
// timeout). Returns "" or one line naming the file and what went wrong
// ("<dir>/<png>: not drawn: <why>" when gnuplot fails or is missing); without
// gnuplot the data and the script are still written.
std::string write_study_files(const std::string& dir, const StudyFiles& files,
                              std::chrono::milliseconds timeout = std::chrono::seconds{60});

// The report of a run: history.csv and report.gp, which gnuplot draws into
// report.png (and profile.gif with gif), as write_study_files does; a
// options say what else the run knows (its case, period, depths, layers).
std::string write_report_files(const std::string& dir, const std::vector<StepRecord>& steps,
                               bool gif, std::chrono::milliseconds timeout,
                               const ReportOptions& options = {});
