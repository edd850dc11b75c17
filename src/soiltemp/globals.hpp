// soiltemp's model as the program has always named it: its constants, its
// globals (the grid spacing, the model time, the damping depth and one
// tridiagonal system) and its three operations, a thin layer over the
// model library's arithmetic in the same order of operations. Nothing but
// soiltemp and its exchange files uses this layer; every other front end
// uses the model library directly.
//
// Units throughout: lengths in cm, time in h, temperature in °C, heat
// capacity in J/(cm³·K), conductivity in J/(cm·h·K).
#pragma once

#include "model/choices.hpp"
#include "model/grid.hpp"
#include "model/standard_case.hpp"
#include "model/waves.hpp"

// ---- Fixed model constants ------------------------------------------------

// The program's node spacing (cm): dz's initial value.
inline constexpr double standard_dz = standard::dz_cm;
inline constexpr double Tmax =
    standard::surface_max_C;  // highest surface temperature of the day (°C)
inline constexpr double Tmin =
    standard::surface_min_C;  // lowest surface temperature of the day (°C)
// Angular frequency of the surface cycle (1/h), with π taken as 3.14, so that
// the period 2·3.14/omega is exactly 24 h.
inline constexpr double omega = standard::omega;

// ---- Run constants --------------------------------------------------------

// The soil and the run that the program simulates. They are in a namespace of
// their own because the step function takes the soil's properties as
// arguments of the same names.
namespace run_constants {
inline constexpr double Cv = standard::capacity;          // volumetric heat capacity (J/(cm³·K))
inline constexpr double lambda = standard::conductivity;  // thermal conductivity (J/(cm·h·K))
inline constexpr double Zmax = standard::depth_cm;        // depth of the modelled column (cm)
inline constexpr double theta =
    standard::theta;  // weight of the new time level in the implicit scheme
inline constexpr double tend = standard::end_h;          // end time (h): three daily cycles
inline constexpr double dtFactor = standard::dt_factor;  // time step as a multiple of dz²/(2·kappa)
}  // namespace run_constants

// Capacity of the coefficient arrays: a system may have at most this many rows.
inline constexpr int max_nodes = 100;

// ---- Shared state ---------------------------------------------------------

extern double dz;  // spacing between nodes (cm); standard_dz, never changed
extern double t;   // model time (h), advanced by the run loop once per step
// Damping depth of the surface wave (cm); 0 until the run's set-up stores
// damping_depth() in it, so nothing may evaluate the closed form before that.
extern double zd;

// One tridiagonal system, row i: A[i]·x[i-1] + B[i]·x[i] + C[i]·x[i+1] = D[i].
extern double A[max_nodes + 1];  // sub-diagonal
extern double B[max_nodes + 1];  // main diagonal
extern double C[max_nodes + 1];  // super-diagonal
extern double D[max_nodes + 1];  // right-hand side

// Depth (cm) of node i on soiltemp's grid (dz): node 1 half a spacing below the surface.
double node_depth(int i);

// ---- The model ------------------------------------------------------------

// Writes the closed-form temperature (°C) at model time t into v[0] … v[n]
// (n + 1 values; nothing for negative n).
void get_analytical_solution(double* v, int n);

// Solves rows start … end of the system in A, B, C, D into x[start … end] by
// elimination without pivoting. A[start] and C[end] are not read; B and D
// are left holding eliminated values. Requires start <= end.
void solve_tridiagobal_matrix(double* x, int start, int end);

// Advances T[0 … N+1] by one implicit step of length dt (h) towards the
// closed-form profile Ta at the new time, which supplies the boundary values
// T[0] and T[N+1]. soiltemp replaces them before the rows are filled; the
// textbook order, for comparison, after. Rebuilds rows 1 … N of A, B, C, D.
void advance_numerical_solution(double* T, const double* Ta, int N, double dt, double Cv,
                                double lambda, double theta,
                                BoundaryTreatment boundary = BoundaryTreatment::soiltemp);
