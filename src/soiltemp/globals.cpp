#include "soiltemp/globals.hpp"

#include "model/theta_step.hpp"

double dz = standard_dz;
double t = 0.0;
double zd = 0.0;

double A[max_nodes + 1] = {};
double B[max_nodes + 1] = {};
double C[max_nodes + 1] = {};
double D[max_nodes + 1] = {};

double node_depth(int i) {
  return node_depth(i, dz);
}

void get_analytical_solution(double* v, int n) {
  const double mean = (Tmax + Tmin) * 0.5;
  const double swing = (Tmax - Tmin) * 0.5;
  for (int i = 0; i <= n; ++i) {
    v[i] = deep_wave_temperature(mean, swing, omega, zd, node_depth(i), t);
  }
}

void solve_tridiagobal_matrix(double* x, int start, int end) {
  solve_tridiagonal({A, B, C, D}, x, start, end);
}

void advance_numerical_solution(double* T, const double* Ta, int N, double dt, double Cv,
                                double lambda, double theta, BoundaryTreatment boundary) {
  // One uniform soil whose node below the column takes the closed form's
  // value: the model's column step, on soiltemp's own arrays.
  const Column column = uniform_column(N, dz, Cv, lambda);
  advance_column(column, {A, B, C, D}, T, Ta[0], {BottomKind::given, Ta[N + 1]}, dt, theta,
                 boundary);
}
