// Reading a profile: where it crosses a temperature.
//
// Units: cm, °C.
#pragma once

// The deepest depth (cm) at which the profile T[1 … N] on a grid of that
// spacing is at or below level_C: the deepest such node, moved down to
// where the straight line to the node below it reaches level_C. NaN when no
// node is at or below it.
double deepest_at_or_below(const double* T, int N, double spacing, double level_C);
