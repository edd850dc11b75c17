// The convergence study: how fast the scheme's error falls as the time step
// or the node spacing shrinks, for a weight θ and a boundary treatment, beside
// the order that theory expects. A study: it returns the series; writing,
// printing and drawing them is the command's.
#pragma once

#include <string>
#include <vector>

#include "model/choices.hpp"

// What is refined.
enum class RefinedStep {
  time,   // dt halved on the standard grid: differences between successive levels
  space,  // dz halved at mesh ratio 1: differences to the closed form
};

// One level of a study.
struct ConvergenceLevel {
  double dz_cm = 0;             // node spacing (cm)
  double dt_h = 0;              // time step (h)
  double max_difference_C = 0;  // the level's largest difference (°C)
  // log2 of the previous level's difference over this one's; nan on the
  // first, and where either level blew up (its order would mean nothing).
  double observed_order = 0;
  bool blown_up = false;  // a run of the level blew up (has_blown_up)
};

// The levels of one weight and boundary treatment.
struct ConvergenceSeries {
  RefinedStep study = RefinedStep::time;
  BoundaryTreatment boundary = BoundaryTreatment::soiltemp;
  double theta = 0;                      // weight of the new time level
  int expected_order = 0;                // the order theory expects
  std::vector<ConvergenceLevel> levels;  // coarsest first
};

// The weights studied by default.
inline const std::vector<double> default_convergence_thetas = {0.5, 0.7, 1.0};

// Node spacings (cm) of the space study: 2, 1, 0.5 (15, 30, 60 nodes).
inline const std::vector<double> space_study_spacings = {2.0, 1.0, 0.5};

// Halvings of the time step in the time study: dt, dt/2, … dt/32.
inline constexpr int time_study_halvings = 5;

// "time" or "space".
std::string refined_step_name(RefinedStep study);

// "soiltemp" or "textbook".
std::string boundary_name(BoundaryTreatment boundary);

// The time study on the standard soil and grid (dz = 2): runs at dt/2^k for
// k = 0 … halvings; level k holds the largest difference between runs k and
// k + 1 at the steps they share (run k's step j is run k+1's step 2j), at
// every interior node. halvings ≥ 1 gives halvings levels.
ConvergenceSeries time_convergence(double theta, BoundaryTreatment boundary, int halvings);

// The space study on the standard soil at mesh ratio 1: one run per spacing
// (cm, each giving 1 to 100 nodes), with the largest |numerical − closed
// form| over the run at every interior node.
ConvergenceSeries space_convergence(double theta, BoundaryTreatment boundary,
                                    const std::vector<double>& spacings);

// Both studies for every weight and both treatments, in the order time then
// space, soiltemp then textbook, weights as given.
std::vector<ConvergenceSeries> run_convergence_study(const std::vector<double>& thetas);
