/*
 * Holds the steps that a study command shares: making its directory, writing and drawing its
 * files, and shortening numbers for the console.
 */
#include "study_output.hpp"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "exchange_files.hpp"
#include "gnuplot_pipe.hpp"
#include "run_directory.hpp"

bool prepare_study(const std::string& requested, std::string& dir) {
  if (std::string error = make_run_directory(requested, dir); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return false;
  }
  std::cout << "run directory: " << dir << '\n';
  return true;
}

// The order matters: the script reads the CSV, so both must be on disk before gnuplot starts. The
// first failure ends the sequence, and files already written stay.
std::string write_study_files(const std::string& dir, const StudyFiles& files) {
  if (std::string error = write_whole_file(dir + "/" + files.csv_name, files.csv, 0666);
      !error.empty()) {
    return error;
  }
  // Kept beside the data: "gnuplot NAME.gp" in the run directory redraws it.
  if (std::string error = write_whole_file(dir + "/" + files.script_name, files.script, 0666);
      !error.empty()) {
    return error;
  }
  if (std::string error =
          run_gnuplot_script(dir, files.script_name, std::chrono::milliseconds{60'000});
      !error.empty()) {
    return dir + "/" + files.png_name +
           ": not drawn: " + (gnuplot_is_available() ? error : gnuplot_missing_message());
  }
  return {};
}

std::string short_number(double value, int digits) {
  // snprintf cuts at 31 characters, so a large digits value shortens the text and cannot overrun
  // it.
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}
