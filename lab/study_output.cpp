#include "study_output.hpp"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "exchange_files.hpp"
#include "gnuplot_pipe.hpp"
#include "run_directory.hpp"

int prepare_study(const std::string& requested, std::string& dir) {
  // Before anything is written: without gnuplot there would be no picture.
  if (!gnuplot_is_available()) {
    std::cerr << "soillab: " << gnuplot_missing_message() << '\n';
    return 1;
  }
  if (std::string error = make_run_directory(requested, dir); !error.empty()) {
    // A --dir that is not new or empty is the caller's input; the default
    // runs/ directory failing is the machine's.
    std::cerr << "soillab: " << (requested.empty() ? "" : "--dir ") << error << '\n';
    return requested.empty() ? 1 : 2;
  }
  return 0;
}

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
    return dir + "/" + files.png_name + ": " + error;
  }
  return {};
}

std::string short_number(double value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}
