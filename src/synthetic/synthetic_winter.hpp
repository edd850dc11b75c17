// A winter record of a known wet soil: the column model with latent heat
// (the θ-step on enthalpy, model/enthalpy_step.hpp) on a fine grid, deep
// below the sensors, under a surface that cools through 0 °C, stays frozen
// and thaws again, read by sensors without error. The record of a model, not
// a closed form: what a fit with latent heat on a coarser grid should find
// again (κ, the frost and the zero curtain at the depth it has here), and
// what conduction alone cannot.
//
// Units: depth in cm, time in h, temperature in °C, κ in cm²/h, capacity in
// J/(cm³·K), water content in cm³/cm³.
#pragma once

#include <vector>

#include "field/period.hpp"

struct WinterRecipe {
  double kappa = 4;
  double capacity = 2.5;  // of the thawed soil; the frozen one follows from the water
  double water = 0.3;     // freezing at 0 °C, all at once (model/freezing.hpp)
  std::vector<double> depths_cm = {2, 10, 20, 30, 40, 50, 60, 80, 100};
  double days = 120;
  double interval_h = 1;
  // The surface: mean_C − winter_C·sin(π·t/days) + daily_C·cos(2π·t/24 h),
  // one cold season from start to end; the soil starts at mean_C throughout.
  double mean_C = 3;
  double winter_C = 12;
  double daily_C = 3;
  // The model's grid: the column reaches column_cm, far below the sensors,
  // its bottom held at mean_C.
  double column_cm = 300;
  double dz_cm = 1;
  double dt_h = 0.25;
};

// The record of recipe, times from 0 on, every sensor named "T"; the top the
// shallowest, the bottom the deepest.
FieldPeriod synthetic_winter(const WinterRecipe& recipe);
