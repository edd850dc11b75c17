// The stability map: the standard three-day run for every pair of weight θ
// and mesh ratio r on a grid, beside the von Neumann limit of the θ-scheme.
// A study: it returns the map; writing and drawing it is the command's.
#pragma once

#include <string>
#include <vector>

#include "model/stability.hpp"
#include "model/standard_case.hpp"

// One cell of the map: one run of the standard soil.
struct StabilityCell {
  double theta = 0;             // weight of the new time level, 0 … 1
  double mesh_ratio = 0;        // r = kappa·dt/dz²
  double max_difference_C = 0;  // largest |numerical − closed form| (°C); inf or nan when blown up
  bool stable_in_theory = false;  // θ ≥ 1/2, or r at or below the limit (stable_in_theory)
  long long steps = 0;            // steps of the run
  double growth_in_theory = 0;    // largest_amplification to the power steps: the run's growth
};

// Weights of the map: count values evenly from 0 to 1 (count ≥ 2).
std::vector<double> stability_thetas(int count);

// Mesh ratios of the map: count values evenly spaced in log r from 0.1 to 10
// (count ≥ 2; an odd count includes r = 1 exactly).
std::vector<double> stability_mesh_ratios(int count);

// A largest difference (°C) above which a run counts as blown up: the
// surface's whole daily range. Stable runs stay well below it:
// the worst of the map, θ = 0.5 at r = 10, strays 10.4 °C.
inline constexpr double blown_up_difference_C = standard::surface_max_C - standard::surface_min_C;

// True when a run's largest difference shows it blew up: above
// blown_up_difference_C, infinite or nan.
bool has_blown_up(double max_difference_C);

// Runs the standard soil for three days with soiltemp's boundary treatment at
// weight theta and mesh ratio r (through the time step: dt-factor = 2·r).
StabilityCell run_stability_cell(double theta, double mesh_ratio);

// Every cell of thetas × mesh_ratios, theta varying slowest.
std::vector<StabilityCell> run_stability_map(const std::vector<double>& thetas,
                                             const std::vector<double>& mesh_ratios);

// What the measurement says beside the theory.
struct StabilitySummary {
  int cells = 0;                           // runs
  int blown_up = 0;                        // runs that blew up
  int unstable_in_theory = 0;              // cells the theory calls unstable
  int disagreements = 0;                   // cells where blowing up and the theory differ
  std::vector<StabilityCell> disagreeing;  // those cells
};

// Compares every cell's outcome with the theory.
StabilitySummary summarize_stability(const std::vector<StabilityCell>& cells);
