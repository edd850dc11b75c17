// What soillab compare reads and writes: each run from its directory
// (history.csv, and case.json when there is one: soilview's runs have none
// and are soiltemp's case), compare.csv and the gnuplot script that draws
// compare.png.
#pragma once

#include <string>
#include <vector>

#include "studies/compare.hpp"

// Reads dir/history.csv and dir/case.json. Returns "" or one line naming
// the file (and line) and what is wrong.
std::string read_compared_run(const std::string& dir, ComparedRun& run);

// compare.csv: run,depth_cm,amplitude_C,lag_h,mean_C, one row per run and depth.
std::string compare_csv(const std::vector<ComparedRun>& runs,
                        const std::vector<std::vector<DepthWave>>& waves);

// A gnuplot script drawing png_name: temperature against time at each of
// depths (one colour per run), and each run's amplitude and lag against depth.
std::string compare_script(const std::vector<ComparedRun>& runs,
                           const std::vector<std::vector<DepthWave>>& waves,
                           const std::vector<double>& depths, const std::string& png_name);
