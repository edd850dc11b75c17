// The daily wave of the periodic state at one depth, as a fit of a run over
// a period would find it: its amplitude, its lag behind the surface's peak
// and the mean about which it swings. The exact lines a run's fitted waves
// are drawn against.
//
// Units: cm, h, °C.
#pragma once

#include "model/periodic_state.hpp"

struct ExactWave {
  double amplitude_C = 0;  // half the daily swing (°C)
  double lag_h = 0;        // delay of its peak behind the surface's (h), 0 … period
  double mean_C = 0;       // the mean part at that depth (°C)
};

// The daily wave of state at depth z (cm).
ExactWave periodic_wave(const PeriodicState& state, double z);

// How deep the surface's frost reaches in the periodic state, down to
// bottom_cm (cm): the depth above which every depth reaches 0 °C at some
// time, the closed form of a run's frost depth once its start is forgotten.
// Each depth's coldest is taken over the longest period (the year when a
// yearly wave swings). nan when even the surface stays above 0 °C;
// bottom_cm when the whole column freezes.
double periodic_frost_depth(const PeriodicState& state, double bottom_cm);
