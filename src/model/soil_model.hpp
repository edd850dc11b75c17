// Heat conduction in a soil column whose surface follows a daily temperature
// cycle: the constants, the closed-form solution, the tridiagonal solver and
// one step of the weighted implicit scheme.
//
// Units throughout: lengths in cm, time in h, temperature in °C, heat
// capacity in J/(cm³·K), conductivity in J/(cm·h·K).
#pragma once

// ---- Fixed model constants ------------------------------------------------

// The program's node spacing (cm): dz's initial value.
inline constexpr double standard_dz = 2.0;
inline constexpr double Tmax = 30.0;  // highest surface temperature of the day (°C)
inline constexpr double Tmin = 10.0;  // lowest surface temperature of the day (°C)
// Angular frequency of the surface cycle (1/h), with π taken as 3.14, so that
// the period 2·3.14/omega is exactly 24 h.
inline constexpr double omega = 3.14 / 12;

// ---- Run constants --------------------------------------------------------

// The soil and the run that the program simulates. They are in a namespace of
// their own because the step function takes the soil's properties as
// arguments of the same names, so that it can be exercised on other soils.
namespace run_constants {
inline constexpr double Cv = 1.7;        // volumetric heat capacity (J/(cm³·K))
inline constexpr double lambda = 12.0;   // thermal conductivity (J/(cm·h·K))
inline constexpr double Zmax = 30.0;     // depth of the modelled column (cm)
inline constexpr double theta = 0.7;     // weight of the new time level in the implicit scheme
inline constexpr double tend = 72.0;     // end time (h): three daily cycles
inline constexpr double dtFactor = 2.0;  // time step as a multiple of dz²/(2·kappa)
}  // namespace run_constants

// Capacity of the coefficient arrays: a system may have at most this many rows.
inline constexpr int max_nodes = 100;

// ---- Shared state ---------------------------------------------------------

// Spacing between nodes (cm); standard_dz unless a caller runs another grid
// (soiltemp never changes it).
extern double dz;
extern double t;  // model time (h), advanced by the run loop once per step
// Damping depth of the surface wave (cm); 0 until the run's set-up stores
// damping_depth() in it, so nothing may evaluate the closed form before that.
extern double zd;

// One tridiagonal system, row i: A[i]·x[i-1] + B[i]·x[i] + C[i]·x[i+1] = D[i].
extern double A[max_nodes + 1];  // sub-diagonal
extern double B[max_nodes + 1];  // main diagonal
extern double C[max_nodes + 1];  // super-diagonal
extern double D[max_nodes + 1];  // right-hand side

// ---- Derived quantities ---------------------------------------------------

// Thermal diffusivity lambda/Cv (cm²/h).
double thermal_diffusivity(double conductivity, double capacity);

// Number of interior nodes: column depth over spacing, truncated toward zero.
int node_count(double depth, double spacing);

// Time step (h): (spacing²·factor)/(2·diffusivity).
double time_step(double spacing, double factor, double diffusivity);

// Damping depth (cm) of a periodic surface wave: sqrt(2·diffusivity/frequency).
double damping_depth(double diffusivity, double frequency);

// Depth (cm) of node i: nodes are cell-centred, node 1 half a spacing below the surface.
double node_depth(int i);

// Steps of length dt (h) until the model time, advanced by the same additions
// a run loop makes (t = t + dt), is no longer below tend; at least 1, as a
// run always takes its first step, and at most limit.
long long steps_to_reach(double dt, double tend, long long limit);

// ---- The model ------------------------------------------------------------

// Writes the closed-form temperature (°C) at model time t into v[0] … v[n]
// (n + 1 values; nothing for negative n).
void get_analytical_solution(double* v, int n);

// Solves rows start … end of the system in A, B, C, D into x[start … end] by
// elimination without pivoting. A[start] and C[end] are not read; B and D
// are left holding eliminated values. Requires start <= end.
void solve_tridiagobal_matrix(double* x, int start, int end);

// Which boundary values the old-time part of rows 1 and N uses.
enum class BoundaryTreatment {
  soiltemp,  // the new ones: the boundaries are replaced before the rows are filled
  textbook,  // the old ones; the new ones only in the new-time part
};

// Advances T[0 … N+1] by one implicit step of length dt (h) towards the
// closed-form profile Ta at the new time, which supplies the boundary values
// T[0] and T[N+1]. Rebuilds rows 1 … N of A, B, C, D.
void advance_numerical_solution(double* T, const double* Ta, int N, double dt, double Cv,
                                double lambda, double theta,
                                BoundaryTreatment boundary = BoundaryTreatment::soiltemp);
