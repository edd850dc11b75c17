// The θ-scheme's stability by von Neumann's analysis: the largest stable
// mesh ratio of a weight, and the largest factor one step multiplies an
// error mode by on a grid.
#pragma once

// The largest mesh ratio κ·dt/dz² at which the scheme with this theta is
// stable: 1/(2·(1 − 2·theta)) below theta = 0.5, infinite from 0.5 on
// (stable for every time step).
double stable_mesh_ratio_limit(double theta);

// True when theta and the mesh ratio r are stable in theory: theta >= 0.5,
// or r <= 1/(2·(1 − 2·theta)).
bool stable_in_theory(double theta, double mesh_ratio);

// Largest factor by which one step multiplies a mode of the error on a grid
// of N interior nodes with fixed ends: max over k = 1 … N of
// |1 − 4(1−θ)·r·s| / (1 + 4θ·r·s), s = sin²(kπ/(2(N+1))). Above 1: unstable.
double largest_amplification(double theta, double mesh_ratio, int N);
