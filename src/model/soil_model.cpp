#include "model/soil_model.hpp"

#include <cmath>

double dz = standard_dz;
double t = 0.0;
double zd = 0.0;

double A[max_nodes + 1] = {};
double B[max_nodes + 1] = {};
double C[max_nodes + 1] = {};
double D[max_nodes + 1] = {};

double thermal_diffusivity(double conductivity, double capacity) {
  return conductivity / capacity;
}

int node_count(double depth, double spacing) {
  return static_cast<int>(depth / spacing);
}

double time_step(double spacing, double factor, double diffusivity) {
  return (spacing * spacing * factor) / (diffusivity + diffusivity);
}

double damping_depth(double diffusivity, double frequency) {
  return std::sqrt((diffusivity + diffusivity) / frequency);
}

double node_depth(int i) {
  return (i - 0.5) * dz;
}

long long steps_to_reach(double dt, double tend, long long limit) {
  long long steps = 0;
  double time = 0.0;
  do {
    time = time + dt;
    ++steps;
  } while (time < tend && steps < limit);
  return steps;
}

void get_analytical_solution(double* v, int n) {
  for (int i = 0; i <= n; ++i) {
    const double z = node_depth(i);
    const double mean = (Tmax + Tmin) * 0.5;
    // The wave is damped and delayed by the same factor z/zd; node 0 lies
    // above the surface, where the same formula leads and amplifies.
    const double amplitude = (Tmax - Tmin) * 0.5 * std::exp(-z / zd);
    v[i] = std::sin(omega * t - z / zd) * amplitude + mean;
  }
}

void solve_tridiagobal_matrix(double* x, int start, int end) {
  for (int i = start; i < end; ++i) {
    const double m = A[i + 1] / B[i];
    B[i + 1] = B[i + 1] - m * C[i];
    D[i + 1] = D[i + 1] - m * D[i];
  }
  x[end] = D[end] / B[end];
  for (int i = end - 1; i >= start; --i) {
    x[i] = (D[i] - C[i] * x[i + 1]) / B[i];
  }
}

namespace {

void set_boundary_values(double* T, const double* Ta, int N) {
  T[0] = Ta[0];
  T[N + 1] = Ta[N + 1];
}

}  // namespace

void advance_numerical_solution(double* T, const double* Ta, int N, double dt, double Cv,
                                double lambda, double theta, BoundaryTreatment boundary) {
  const double k = lambda / (dz * dz);
  const double c = Cv / dt;

  // soiltemp's order: the boundaries take their new values first, so that the
  // old-time part of rows 1 and N below already uses them, just as the
  // new-time part does. This costs an order of accuracy in time; the textbook
  // order keeps the old values there.
  if (boundary == BoundaryTreatment::soiltemp) {
    set_boundary_values(T, Ta, N);
  }

  for (int i = 1; i <= N; ++i) {
    A[i] = theta * k;
    B[i] = -2 * theta * k - c;
    C[i] = A[i];
    D[i] =
        -(1 - theta) * k * T[i - 1] + (2 * (1 - theta) * k - c) * T[i] - (1 - theta) * k * T[i + 1];
  }

  if (boundary == BoundaryTreatment::textbook) {
    set_boundary_values(T, Ta, N);
  }

  // The boundary values are known: move their new-time terms to the right.
  D[1] = D[1] - A[1] * T[0];
  D[N] = D[N] - C[N] * T[N + 1];

  solve_tridiagobal_matrix(T, 1, N);
}
