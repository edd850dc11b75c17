#include "lab/lab_case.hpp"

#include "model/column.hpp"
#include "text/numbers.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

// The largest diffusivity of the column's soils (cm²/h).
double largest_kappa(const LabCase& c) {
  double kappa = thermal_diffusivity(c.conductivity, c.capacity);
  for (const SoilLayer& layer : c.layers) {
    kappa = std::max(kappa, thermal_diffusivity(layer.conductivity, layer.capacity));
  }
  return kappa;
}

// The time step (h): given, from the largest mesh ratio, or soiltemp's
// formula on the top soil.
double case_time_step(const LabCase& c, double kappa) {
  if (c.dt_h > 0) {
    return c.dt_h;
  }
  if (c.mesh_ratio > 0) {
    return c.mesh_ratio * (c.dz * c.dz) / largest_kappa(c);
  }
  return time_step(c.dz, c.dt_factor, kappa);
}

// The mesh ratios as the options set them: dt-factor/2 for the top soil, or
// the ratio asked for the most diffusive soil, the others in proportion to
// their diffusivities.
void set_mesh_ratios(const LabCase& c, CaseSetup& s) {
  const double kappa_max = largest_kappa(c);
  if (c.dt_h > 0) {
    s.mesh_ratio = s.kappa * s.dt / (c.dz * c.dz);
    s.largest_mesh_ratio = kappa_max * s.dt / (c.dz * c.dz);
  } else if (c.mesh_ratio > 0) {
    s.largest_mesh_ratio = c.mesh_ratio;
    s.mesh_ratio = c.mesh_ratio * (s.kappa / kappa_max);
  } else {
    s.mesh_ratio = c.dt_factor / 2.0;
    s.largest_mesh_ratio = s.mesh_ratio * (kappa_max / s.kappa);
  }
}

double case_omega(const LabCase& c) {
  return c.period_h > 0 ? 2 * std::numbers::pi / c.period_h : omega;
}

}  // namespace

Surface case_surface(const LabCase& c) {
  Surface surface;
  surface.mean_C = c.mean_C;
  surface.swing_C = c.swing_C;
  surface.omega = case_omega(c);
  surface.annual_swing_C = c.annual_swing_C;
  surface.annual_peak_h = 24.0 * (c.annual_peak_day - 1);
  return surface;
}

LayeredColumn case_column(const LabCase& c) {
  LayeredColumn column;
  column.layers.push_back({0.0, c.capacity, c.conductivity, ""});
  column.layers.insert(column.layers.end(), c.layers.begin(), c.layers.end());
  column.bottom_cm = node_count(c.depth, c.dz) * c.dz;
  column.bottom = c.bottom;
  column.bottom_C = c.bottom_C;
  return column;
}

CaseSetup case_setup(const LabCase& c) {
  CaseSetup s;
  s.kappa = thermal_diffusivity(c.conductivity, c.capacity);
  s.N = node_count(c.depth, c.dz);
  s.dt = case_time_step(c, s.kappa);
  set_mesh_ratios(c, s);
  s.zd = damping_depth(s.kappa, case_omega(c));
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

// The option that set the time step, and what else made it.
std::string time_step_source(const LabCase& c) {
  if (c.dt_h > 0) {
    return "--dt";
  }
  if (c.mesh_ratio > 0) {
    return "--mesh-ratio / --dz / the soils";
  }
  return "--dt-factor / --dz / --conductivity / --capacity";
}

std::string check_grid(const LabCase& c) {
  const double nodes = std::trunc(c.depth / c.dz);
  if (!(nodes >= 1 && nodes <= max_nodes)) {
    return "--depth / --dz: " + short_number(c.depth) + " cm / " + short_number(c.dz) +
           " cm gives " + short_number(nodes) + " interior nodes; it must give 1 to " +
           std::to_string(max_nodes);
  }
  if (!positive(c.dz * c.dz)) {
    return "--depth / --dz: " + short_number(c.depth) + " cm / " + short_number(c.dz) +
           " cm gives a node spacing too " + (c.dz > 1 ? "large" : "small") +
           " to step (its square is " + short_number(c.dz * c.dz) + ")";
  }
  return {};
}

// Every soil's diffusivity must be a number the scheme can step with.
std::string check_soils(const LabCase& c) {
  const double w = case_surface(c).omega;
  for (const SoilLayer& soil : case_column(c).layers) {
    const double kappa = thermal_diffusivity(soil.conductivity, soil.capacity);
    if (!(positive(kappa) && positive(damping_depth(kappa, w)))) {
      return std::string(soil.top_cm == 0 ? "--conductivity / --capacity: " : "--layer: ") +
             short_number(soil.conductivity) + " / " + short_number(soil.capacity) +
             " gives a diffusivity of " + short_number(kappa) + " cm²/h, too extreme to step";
    }
  }
  return {};
}

// Layers start below the surface, inside the column, each below the last.
std::string check_layers(const LabCase& c) {
  const double bottom = node_count(c.depth, c.dz) * c.dz;
  double above = 0;
  for (const SoilLayer& layer : c.layers) {
    if (!(layer.top_cm > above && layer.top_cm < bottom)) {
      return "--layer: a layer from " + short_number(layer.top_cm) + " cm is " +
             (layer.top_cm >= bottom
                  ? "not inside the column (0 to " + short_number(bottom) + " cm)"
                  : "not below the one before it (" + short_number(above) +
                        " cm); give the layers top down");
    }
    above = layer.top_cm;
  }
  return {};
}

std::string check_time_step(const LabCase& c) {
  if (c.dt_h == 0 && c.mesh_ratio == 0 && !positive(c.dz * c.dz * c.dt_factor)) {
    return "--dt-factor: " + short_number(c.dt_factor) +
           " times dz² = " + short_number(c.dz * c.dz) + " cm² is too " +
           (c.dt_factor > 1 ? "large" : "small") + " to step";
  }
  const CaseSetup s = case_setup(c);
  if (!positive(s.dt)) {
    return time_step_source(c) + ": the time step comes to " + short_number(s.dt) + " h, too " +
           (s.dt > 0 ? "long" : "short") + " to step";
  }
  if (s.dt > s.tend) {
    return time_step_source(c) + ": the time step of " + short_number(s.dt) +
           " h is longer than the whole run (--days " + short_number(c.days) + ": " +
           short_number(s.tend) + " h)";
  }
  if (s.steps > max_lab_steps) {
    return "--days / " + time_step_source(c) + ": the run would take about " +
           short_number(s.tend / s.dt) + " steps of " + short_number(s.dt) + " h, more than " +
           std::to_string(max_lab_steps) + "; use a longer time step or fewer --days";
  }
  return {};
}

// What the options make together: the grid, the soils' diffusivities, the
// layers, the time step and the step count. Each is checked from the options
// it is made of, so that a refusal names those and not whichever comes last.
std::string check_derived(const LabCase& c) {
  for (const auto check : {check_grid, check_soils, check_layers, check_time_step}) {
    if (std::string problem = check(c); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

}  // namespace

namespace {

// The cells of a case's column: each takes the soil at its centre, and two
// neighbours are joined by their two half-cells in series.
Column column_cells(const LayeredColumn& column, int N, double spacing) {
  Column cells;
  cells.N = N;
  cells.dz = spacing;
  std::vector<double> conductivity(N + 2);
  cells.capacity.resize(N + 2);
  for (int i = 0; i <= N + 1; ++i) {
    const SoilLayer& soil = column.layers[layer_at(column, (i - 0.5) * spacing)];
    cells.capacity[i] = soil.capacity;
    conductivity[i] = soil.conductivity;
  }
  for (int i = 0; i <= N; ++i) {
    cells.conductance.push_back(face_conductance(conductivity[i], conductivity[i + 1], spacing));
  }
  return cells;
}

void closed_form_profile(const PeriodicState& state, double spacing, double time,
                         std::vector<double>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = periodic_temperature(state, (static_cast<double>(i) - 0.5) * spacing, time);
  }
}

Bottom bottom_of(const LabCase& c, double closed_form_below) {
  switch (c.bottom) {
    case BottomCase::no_flux:
      return {BottomKind::no_flux, 0.0};
    case BottomCase::fixed:
      return {BottomKind::fixed_face, c.bottom_C};
    case BottomCase::closed_form:
      break;
  }
  return {BottomKind::given, closed_form_below};
}

// Keeps the largest |numerical − closed form| over nodes 1 … N.
void track_difference(RunDifference& diff, const std::vector<double>& T,
                      const std::vector<double>& Ta, int N, double spacing) {
  for (int i = 1; i <= N; ++i) {
    const double d = std::fabs(T[i] - Ta[i]);
    // A nan (a blown-up run) wins over every number, so that it is seen.
    if (d > diff.max_abs_C || (std::isnan(d) && !std::isnan(diff.max_abs_C))) {
      diff.max_abs_C = d;
      diff.depth_cm = (i - 0.5) * spacing;
      diff.time_h = t;
    }
  }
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
  const LayeredColumn column = case_column(c);
  const PeriodicState state = periodic_state(column, case_surface(c));
  const Column cells = column_cells(column, N, c.dz);

  std::vector<double> T(N + 2, c.initial_C);
  std::vector<double> Ta(N + 2);
  if (!c.uniform_start) {
    closed_form_profile(state, c.dz, 0.0, T);
  }
  RunDifference diff;
  do {
    t = t + s.dt;
    closed_form_profile(state, c.dz, t, Ta);
    advance_column(cells, T.data(), Ta[0], bottom_of(c, Ta[N + 1]), s.dt, c.theta, c.boundary);
    ++diff.steps;
    track_difference(diff, T, Ta, N, c.dz);
    if (t > s.tend - 24.0) {
      for (int i = 1; i <= N; ++i) {
        diff.last_day_max_C = std::max(diff.last_day_max_C, std::fabs(T[i] - Ta[i]));
      }
    }
    if (on_step) {
      on_step(StepView{diff.steps, t, N, T.data(), Ta.data(), periodic_temperature(state, 0.0, t)});
    }
  } while (t < s.tend);
  return diff;
}
