// soillab compare: runs side by side. Each run is read back from its
// directory (history.csv, and case.json when there is one: soilview's runs
// have none and are soiltemp's case), and each depth's daily wave over the
// run's last full period is fitted by least squares, mean + trend +
// amplitude·sin(ω·t − lag·ω), so that runs on different grids are compared
// at their own depths.
#pragma once

#include <string>
#include <vector>

#include "plotting/step_record.hpp"

// One run as compare sees it.
struct ComparedRun {
  std::string dir;                // where it was read from
  std::string name;               // its case, as its title names it (or its directory)
  double omega = 3.14 / 12;       // angular frequency of its surface wave (1/h)
  std::vector<StepRecord> steps;  // history.csv's steps
};

// Reads dir/history.csv and dir/case.json. Returns "" or one line naming
// the file (and line) and what is wrong.
std::string read_compared_run(const std::string& dir, ComparedRun& run);

// The wave at one depth over the last full period.
struct DepthWave {
  double depth_cm = 0;
  double amplitude_C = 0;  // half the swing (°C)
  double lag_h = 0;        // delay of the peak behind the surface's (h), 0 … period
  double mean_C = 0;       // mean over the period (°C)
};

// The wave at every written depth of run; "" or why it cannot be fitted
// (a run shorter than one period, too few steps in it).
std::string fit_depth_waves(const ComparedRun& run, std::vector<DepthWave>& waves);

// compare.csv: run,depth_cm,amplitude_C,lag_h,mean_C, one row per run and depth.
std::string compare_csv(const std::vector<ComparedRun>& runs,
                        const std::vector<std::vector<DepthWave>>& waves);

// Two depths (cm) to draw against time: the written depths every run has
// nearest 5 cm and 15 cm, or 5 and 15 themselves when the runs' grids share
// no two depths (each run is then drawn at its own nearest depth).
std::vector<double> shared_depths(const std::vector<ComparedRun>& runs);

// True when run has a written depth within a micrometre of depth_cm.
bool has_depth(const ComparedRun& run, double depth_cm);

// The written depth of run nearest depth_cm.
double nearest_depth(const ComparedRun& run, double depth_cm);

// A gnuplot script drawing png_name: temperature against time at each of
// depths (one colour per run), and each run's amplitude and lag against depth.
std::string compare_script(const std::vector<ComparedRun>& runs,
                           const std::vector<std::vector<DepthWave>>& waves,
                           const std::vector<double>& depths, const std::string& png_name);
