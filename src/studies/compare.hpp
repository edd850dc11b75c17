// Runs side by side: each depth's daily wave over a run's last full period
// fitted by least squares (mean, trend and the wave), so that runs on
// different grids are compared at their own depths. A study: the command
// reads the runs and writes and draws the result.
#pragma once

#include <string>
#include <vector>

#include "model/soil_case.hpp"
#include "model/standard_case.hpp"
#include "model/step_record.hpp"

// One run as compare sees it.
struct ComparedRun {
  std::string dir;                 // where it was read from: its name in the pictures
  std::string name;                // its case, as its title names it (or its directory)
  double omega = standard::omega;  // angular frequency of the wave fitted (1/h)
  // The surface's own (daily) wave: fitted beside another one (a year's),
  // so that it does not leak into it.
  double surface_omega = standard::omega;
  // When the surface's yearly wave peaks (h): the lag of a yearly wave is
  // counted from there; a daily wave, mean + swing·sin(ω·t), peaks a quarter
  // period after t = 0.
  double annual_peak_h = 24.0 * (SoilCase{}.annual_peak_day - 1);
  std::vector<StepRecord> steps;  // history.csv's steps
  std::vector<double> faces_cm;   // the faces between its soils, as its grid puts them
};

// The wave at one depth over the last full period.
struct DepthWave {
  double depth_cm = 0;
  double amplitude_C = 0;  // half the swing (°C)
  double lag_h = 0;        // delay of the peak behind the surface's (h), 0 … period
  double mean_C = 0;       // mean over the period (°C)
  // The same fit of the closed form written beside it: the exact wave the
  // scheme's is measured against.
  double exact_amplitude_C = 0;
  double exact_lag_h = 0;
};

// The wave at every written depth of run; "" or why it cannot be fitted
// (a run shorter than one period, too few steps in it).
std::string fit_depth_waves(const ComparedRun& run, std::vector<DepthWave>& waves);

// Two depths (cm) to draw against time: the written depths every run has
// nearest 5 cm and 15 cm, or 5 and 15 themselves when the runs' grids share
// no two depths (each run is then drawn at its own nearest depth).
std::vector<double> shared_depths(const std::vector<ComparedRun>& runs);

// True when run has a written depth within a micrometre of depth_cm.
bool has_depth(const ComparedRun& run, double depth_cm);

// The written depth of run nearest depth_cm.
double nearest_depth(const ComparedRun& run, double depth_cm);
