// What theory says of the θ-scheme: its stability by von Neumann's analysis
// (the largest stable mesh ratio of a weight, the largest factor one step
// multiplies an error mode by on a grid) and its order of accuracy.
#pragma once

#include "model/choices.hpp"

// The largest mesh ratio κ·dt/dz² at which the scheme with this theta is
// stable: 1/(2·(1 − 2·theta)) below theta = 0.5, infinite from 0.5 on
// (stable for every time step).
double stable_mesh_ratio_limit(double theta);

// True when theta and the mesh ratio r are stable in theory: theta >= 0.5,
// or r <= 1/(2·(1 − 2·theta)).
bool stable_in_theory(double theta, double mesh_ratio);

// The order in time that theory expects: 2 for the textbook treatment at θ = 1/2
// (Crank–Nicolson), otherwise 1 (soiltemp's order puts the new boundary value
// into the old-time part, an error of order dt that no θ cancels).
int expected_time_order(double theta, BoundaryTreatment boundary);

// The order in space at a fixed mesh ratio: 2 for every θ and treatment (the
// three-point stencil and a boundary node that lies on the grid are second
// order, and dt ∝ dz² makes a first-order time error second order in dz).
int expected_space_order(double theta, BoundaryTreatment boundary);

// Largest factor by which one step multiplies a mode of the error on a grid
// of N interior nodes with fixed ends: max over k = 1 … N of
// |1 − 4(1−θ)·r·s| / (1 + 4θ·r·s), s = sin²(kπ/(2(N+1))). Above 1: unstable.
double largest_amplification(double theta, double mesh_ratio, int N);
