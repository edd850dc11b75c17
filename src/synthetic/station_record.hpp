// A station-year-like record: hourly readings at 14 sensors from 5 to
// 225 cm of a soil of known κ and v, under a surface that changes as weather
// does (a yearly wave, spells of warm and cold days, a daily wave whose size
// follows the season and the sky, with a second harmonic for its flat
// nights), with sensor noise. Every component of the surface is carried
// down exactly (exact_wave.hpp), so the record is the conduction-advection
// equation's own answer, not a model's. The fit's benchmarks run on it.
//
// Units: depth in cm, time in h, temperature in °C, κ in cm²/h, v in cm/h
// (downward positive).
#pragma once

#include <vector>

#include "field/period.hpp"

struct StationRecipe {
  int days = 365;          // hourly; the surface's seasons start on 1 June
  double kappa = 5.0;      // cm²/h
  double velocity = 0.02;  // cm/h, downward
  double noise_C = 0.05;   // sensor noise, standard deviation
  unsigned seed = 2016;    // of the weather and the noise
  std::vector<double> depths_cm{5, 10, 15, 20, 30, 40, 50, 60, 75, 100, 125, 150, 175, 225};
};

// The record of recipe, hours from 0 on, every sensor named "T"; the top the
// shallowest, the bottom the deepest. The weather, then the noise sample by
// sample (the sensors in depth order within a sample), from one std::mt19937
// seeded with seed.
FieldPeriod station_record(const StationRecipe& recipe);
