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
