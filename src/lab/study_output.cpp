/*
 * Turns the error strings of the calls that make the directory and write the files into one line
 * on standard error and a false result, and builds the closing line from the directory and the
 * file names.
 */
#include "lab/study_output.hpp"

#include <cstdio>
#include <iostream>

#include "files/run_directory.hpp"

bool prepare_study(const std::string& requested, std::string& dir) {
  if (std::string error = make_run_directory(requested, dir); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return false;
  }
  std::cout << "run directory: " << dir << '\n';
  return true;
}

std::string files_line(const std::string& dir, const std::vector<std::string>& names) {
  std::string line = "files:";
  for (std::size_t k = 0; k < names.size(); ++k) {
    // For dir "runs/x" and names a, b the line reads "files: runs/x/a, runs/x/b".
    line += (k == 0 ? " " : ", ") + dir + "/" + names[k];
  }
  return line + "\n";
}

bool write_study(const std::string& dir, const StudyFiles& files) {
  if (const std::string error = write_study_files(dir, files); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return false;
  }
  return true;
}

std::string study_files_line(const std::string& dir, const StudyFiles& files) {
  return files_line(dir, {files.csv_name, files.png_name, files.script_name});
}
