// Writing a study's files: its tidy CSV, its gnuplot script and the picture
// the script draws, all into one run directory.
#pragma once

#include <string>

// The files of one study, by name inside the run directory.
struct StudyFiles {
  std::string csv_name;     // the data, e.g. "stability.csv"
  std::string csv;          // its text
  std::string script_name;  // the gnuplot script, e.g. "stability.gp"
  std::string script;       // its text; it reads csv_name and draws png_name
  std::string png_name;     // the picture, e.g. "stability.png"
};

// value with `digits` significant digits for the console (printf's %g): 0.446, 1e+20, inf.
std::string short_number(double value, int digits = 3);

// Makes the run directory (requested, or a new runs/<date-time>/ when empty),
// stores its path in dir and says where it is. Returns false after one line
// on standard error when it cannot be made.
bool prepare_study(const std::string& requested, std::string& dir);

// Writes the CSV and the script into dir and runs gnuplot there (at most
// 60 s). Returns "" or one line naming the file and what went wrong; without
// gnuplot the data and the script are still written.
std::string write_study_files(const std::string& dir, const StudyFiles& files);
