/*
 * Gives the study commands a common start and end: make the directory, write the files, then write
 * the run record. The helpers called here report failure as a non-empty string, which becomes one
 * line on standard error and a false return, so callers need only stop.
 */
#include "lab/study_output.hpp"

#include <cstdio>
#include <iostream>

#include "command_line/command_line.hpp"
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
    // For dir "out" and names a.csv and b.png the line reads "files: out/a.csv, out/b.png".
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

std::vector<std::string> study_file_names(const StudyFiles& files) {
  return {files.csv_name, files.png_name, files.script_name};
}

RunRecordInputs start_run_record() {
  RunRecordInputs record;
  record.command = remembered_command_line();
  record.version = version_line("soillab");
  return record;
}

bool finish_study(const std::string& dir, RunRecordInputs& record,
                  const std::vector<std::string>& files) {
  record.files = files;
  if (const std::string error = write_run_record(dir, record); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return false;
  }
  // Added only after the record is written, so the record's own list leaves run.json out while the
  // printed line includes it; the caller's record keeps the longer list.
  record.files.emplace_back(run_record_name);
  std::cout << files_line(dir, record.files);
  return true;
}
