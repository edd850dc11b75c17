/*
 * Checks one what-if case, derives its grid and time step, and runs the numerical scheme beside
 * the closed form. check_case has to accept a case before run_case gets it, because the setup
 * divides by its values and the arrays are sized from them. run_case works through the globals dz,
 * zd and t and leaves them changed, so two runs cannot overlap and a later user of the model must
 * set them again.
 */
#include "lab_case.hpp"

#include <cmath>
#include <vector>

CaseSetup case_setup(const LabCase& c) {
  CaseSetup s;
  s.kappa = thermal_diffusivity(c.conductivity, c.capacity);
  s.N = node_count(c.depth, c.dz);
  s.dt = time_step(c.dz, c.dt_factor, s.kappa);
  s.mesh_ratio = s.kappa * s.dt / (c.dz * c.dz);
  s.zd = damping_depth(s.kappa, omega);
  s.tend = 24.0 * c.days;
  // The same additions as the run, so that the count is exact; stop counting
  // past the limit rather than loop for ages on a hopeless case.
  double time = 0.0;
  do {
    time = time + s.dt;
    ++s.steps;
  } while (time < s.tend && s.steps <= max_lab_steps);
  return s;
}

std::string check_case(const LabCase& c) {
  const auto positive = [](double v) { return std::isfinite(v) && v > 0; };
  if (!positive(c.capacity)) {
    return "--capacity must be a number above 0 (J/(cm³·K))";
  }
  if (!positive(c.conductivity)) {
    return "--conductivity must be a number above 0 (J/(cm·h·K))";
  }
  if (!(std::isfinite(c.theta) && c.theta >= 0 && c.theta <= 1)) {
    return "--theta must be a number from 0 to 1";
  }
  if (!positive(c.dt_factor)) {
    return "--dt-factor must be a number above 0";
  }
  if (!positive(c.dz)) {
    return "--dz must be a number above 0 (cm)";
  }
  if (!positive(c.depth)) {
    return "--depth must be a number above 0 (cm)";
  }
  if (!positive(c.days)) {
    return "--days must be a number above 0";
  }
  // Tested as a double, before case_setup makes an int of it; the negated form also turns away
  // nan.
  const double nodes = std::trunc(c.depth / c.dz);
  if (!(nodes >= 1 && nodes <= max_nodes)) {
    // A tiny dz can give a quotient too large for long long, even infinity, so it is capped at
    // 1e18 before the cast.
    return "--depth / --dz gives " + std::to_string(static_cast<long long>(std::fmin(nodes, 1e18))) +
           " interior nodes; it must give 1 to " + std::to_string(max_nodes);
  }
  // A step that underflowed to 0 never reaches tend, but case_setup stops counting just past the
  // limit, so this call still returns.
  const CaseSetup s = case_setup(c);
  if (!(s.dt > 0 && std::isfinite(s.dt)) || s.steps > max_lab_steps) {
    return "the run would take more than " + std::to_string(max_lab_steps) +
           " steps; use a larger --dt-factor or fewer --days";
  }
  return {};
}

RunDifference run_case(const LabCase& c, const std::function<void(const StepView&)>& on_step) {
  const CaseSetup s = case_setup(c);
  // The model reads these globals, so they must be set before the first closed-form call, which
  // gives the profile at t = 0.
  dz = c.dz;
  zd = s.zd;
  t = 0.0;
  const int N = s.N;

  std::vector<double> T(N + 2);
  std::vector<double> Ta(N + 2);
  get_analytical_solution(T.data(), N + 1);

  RunDifference diff;
  do {
    // Time moves first: Ta is then the closed form at the new time, while T still holds the old
    // level.
    t = t + s.dt;
    get_analytical_solution(Ta.data(), N + 1);
    advance_numerical_solution(T.data(), Ta.data(), N, s.dt, c.capacity, c.conductivity, c.theta,
                               c.boundary);
    ++diff.steps;
    for (int i = 1; i <= N; ++i) {
      const double d = std::fabs(T[i] - Ta[i]);
      // A nan (a blown-up run) wins over every number, so that it is seen.
      if (d > diff.max_abs_C || (std::isnan(d) && !std::isnan(diff.max_abs_C))) {
        diff.max_abs_C = d;
        diff.depth_cm = node_depth(i);
        diff.time_h = t;
      }
    }
    if (on_step) {
      on_step(StepView{diff.steps, t, N, T.data(), Ta.data()});
    }
  } while (t < s.tend);
  return diff;
}
