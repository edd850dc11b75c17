/*
 * Sets the globals dz, zd and t before the first profile, then carries T from step to step while
 * Ta is recomputed.
 */
#include "support/default_run.hpp"

#include "soiltemp/globals.hpp"

int run_default_case(const std::function<void(const DefaultStep&)>& on_step) {
  using namespace run_constants;
  dz = standard_dz;
  const double kappa = thermal_diffusivity(lambda, Cv);
  const int N = node_count(Zmax, dz);
  const double dt = time_step(dz, dtFactor, kappa);
  zd = damping_depth(kappa, omega);
  t = 0.0;
  std::vector<double> T(N + 2), Ta(N + 2);
  get_analytical_solution(T.data(), N + 1);
  int step = 0;
  do {
    // Time moves first, so Ta belongs to the step's end; one step always runs.
    t = t + dt;
    ++step;
    get_analytical_solution(Ta.data(), N + 1);
    advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);
    on_step(DefaultStep{step, N, T, Ta});
  } while (t < tend);
  return step;
}
