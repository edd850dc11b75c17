#include "lab/lab_case.hpp"
#include "text/numbers.hpp"

#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

CaseSetup case_setup(const LabCase& c) {
  CaseSetup s;
  s.kappa = thermal_diffusivity(c.conductivity, c.capacity);
  s.N = node_count(c.depth, c.dz);
  s.dt = time_step(c.dz, c.dt_factor, s.kappa);
  // κ·dt/dz² with dt as the options set it: the rounded dt would give a hair
  // more or less, enough to tip a case at the stability limit.
  s.mesh_ratio = c.dt_factor / 2.0;
  s.zd = damping_depth(s.kappa, omega);
  s.tend = 24.0 * c.days;
  // Counting stops just past the limit rather than loop for ages on a
  // hopeless case.
  s.steps = steps_to_reach(s.dt, s.tend, max_lab_steps + 1);
  return s;
}

double stable_mesh_ratio_limit(double theta) {
  if (theta >= 0.5) {
    return std::numeric_limits<double>::infinity();
  }
  return 1.0 / (2.0 * (1.0 - 2.0 * theta));
}

bool stable_in_theory(double theta, double mesh_ratio) {
  return theta >= 0.5 || mesh_ratio <= stable_mesh_ratio_limit(theta);
}

namespace {

bool positive(double v) {
  return std::isfinite(v) && v > 0;
}

// Each option on its own.
std::string check_values(const LabCase& c) {
  const auto not_above_zero = [](const char* option, double v) {
    return std::string(option) + ": " + short_number(v) + " is not a number above 0";
  };
  if (!positive(c.capacity)) {
    return not_above_zero("--capacity", c.capacity);
  }
  if (!positive(c.conductivity)) {
    return not_above_zero("--conductivity", c.conductivity);
  }
  if (!(std::isfinite(c.theta) && c.theta >= 0 && c.theta <= 1)) {
    return "--theta: " + short_number(c.theta) + " is not a number from 0 to 1";
  }
  if (!positive(c.dt_factor)) {
    return not_above_zero("--dt-factor", c.dt_factor);
  }
  if (!positive(c.dz)) {
    return not_above_zero("--dz", c.dz);
  }
  if (!positive(c.depth)) {
    return not_above_zero("--depth", c.depth);
  }
  if (!positive(c.days)) {
    return not_above_zero("--days", c.days);
  }
  return {};
}

// What the options make together: the grid, the soil's diffusivity, the time
// step and the step count. Each is checked from the options it is made of,
// so that a refusal names those and not whichever comes last.
std::string check_derived(const LabCase& c) {
  const double nodes = std::trunc(c.depth / c.dz);
  if (!(nodes >= 1 && nodes <= max_nodes)) {
    return "--depth / --dz: " + short_number(c.depth) + " cm / " + short_number(c.dz) +
           " cm gives " + short_number(nodes) + " interior nodes; it must give 1 to " +
           std::to_string(max_nodes);
  }
  const double kappa = thermal_diffusivity(c.conductivity, c.capacity);
  if (!(positive(kappa) && positive(damping_depth(kappa, omega)))) {
    return "--conductivity / --capacity: " + short_number(c.conductivity) + " / " +
           short_number(c.capacity) + " gives a diffusivity of " + short_number(kappa) +
           " cm²/h, too extreme to step";
  }
  if (!positive(c.dz * c.dz)) {
    return "--depth / --dz: " + short_number(c.depth) + " cm / " + short_number(c.dz) +
           " cm gives a node spacing too " + (c.dz > 1 ? "large" : "small") +
           " to step (its square is " + short_number(c.dz * c.dz) + ")";
  }
  if (const double scaled = c.dz * c.dz * c.dt_factor; !positive(scaled)) {
    return "--dt-factor: " + short_number(c.dt_factor) +
           " times dz² = " + short_number(c.dz * c.dz) + " cm² is too " +
           (c.dt_factor > 1 ? "large" : "small") + " to step";
  }
  const double dt = time_step(c.dz, c.dt_factor, kappa);
  if (!positive(dt)) {
    return "--dz / --dt-factor / --conductivity / --capacity: the time step dz²·factor/(2κ) "
           "comes to " +
           short_number(dt) + " h, too " + (dt > 0 ? "long" : "short") + " to step";
  }
  if (case_setup(c).steps > max_lab_steps) {
    return "--days / --dt-factor: the run would take about " + short_number(24.0 * c.days / dt) +
           " steps of " + short_number(dt) + " h, more than " + std::to_string(max_lab_steps) +
           "; use a larger --dt-factor or fewer --days";
  }
  return {};
}

}  // namespace

std::string check_case(const LabCase& c) {
  std::string problem = check_values(c);
  return problem.empty() ? check_derived(c) : problem;
}

RunDifference run_case(const LabCase& c, const std::function<void(const StepView&)>& on_step) {
  const CaseSetup s = case_setup(c);
  dz = c.dz;
  zd = s.zd;
  t = 0.0;
  const int N = s.N;

  std::vector<double> T(N + 2);
  std::vector<double> Ta(N + 2);
  get_analytical_solution(T.data(), N + 1);

  RunDifference diff;
  do {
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
