/*
 * Derives from a SoilCase the surface wave, the column and the step sizes a run uses, and finds
 * the first reason why a case cannot be stepped. The setup takes its time step from one of three
 * sources in a fixed precedence, which the mesh ratios and the error fields follow as well. The
 * checks run from single values to what those values make together, and the last of them calls the
 * setup itself, so it depends on the earlier ones having passed. A problem travels as fields plus
 * a reason, and becomes text only when the caller supplies its own names for the fields.
 */
#include "model/soil_case.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

#include "model/freezing.hpp"
#include "model/grid.hpp"
#include "model/stability.hpp"
#include "model/waves.hpp"
#include "text/numbers.hpp"

namespace {

// A soil's diffusivity (cm²/h), frozen or thawed, whichever is larger: ice
// conducts better and stores less than water.
double soil_kappa(double capacity, double conductivity, const Water& water) {
  // This is the thawed value; frozen properties are asked for only when there is water to freeze.
  const double kappa = thermal_diffusivity(conductivity, capacity);
  if (!holds_water(water)) {
    return kappa;
  }
  return std::max(kappa, thermal_diffusivity(frozen_conductivity(conductivity, water),
                                             frozen_capacity(capacity, water)));
}

// The largest diffusivity of the column's soils (cm²/h).
double largest_kappa(const SoilCase& c) {
  // Starting from the top soil keeps the result meaningful when there are no layers, and never
  // below the top soil's thawed diffusivity.
  double kappa = soil_kappa(c.capacity, c.conductivity, c.water);
  for (const SoilLayer& layer : c.layers) {
    kappa = std::max(kappa, soil_kappa(layer.capacity, layer.conductivity, layer.water));
  }
  return kappa;
}

// The time step (h): given, from the largest mesh ratio, or soiltemp's
// formula on the top soil.
double case_time_step(const SoilCase& c, double kappa) {
  // An explicit step wins over a mesh ratio, and a mesh ratio over dt_factor. set_mesh_ratios and
  // time_step_fields test in the same order; a change here must be made there too, or the reported
  // ratios and blamed fields stop matching the step.
  if (c.dt_h > 0) {
    return c.dt_h;
  }
  if (c.mesh_ratio > 0) {
    // Solves ratio = κ·dt/dz² for dt with the largest κ, so no soil exceeds the ratio asked. With
    // ratio 0.5, dz 2 and κ 8 the step is 0.5·4/8 = 0.25 h.
    return c.mesh_ratio * (c.dz * c.dz) / largest_kappa(c);
  }
  return time_step(c.dz, c.dt_factor, kappa);
}

// The mesh ratios as the case sets them: dt-factor/2 for the top soil, or
// the ratio asked for the most diffusive soil, the others in proportion to
// their diffusivities.
void set_mesh_ratios(const SoilCase& c, CaseSetup& s) {
  // Needs s.kappa and, for a given step, s.dt to be filled in already.
  const double kappa_max = largest_kappa(c);
  if (c.dt_h > 0) {
    s.mesh_ratio = s.kappa * s.dt / (c.dz * c.dz);
    s.largest_mesh_ratio = kappa_max * s.dt / (c.dz * c.dz);
  } else if (c.mesh_ratio > 0) {
    s.largest_mesh_ratio = c.mesh_ratio;
    // With a ratio of 0.5 asked, a top soil of κ 4 and a largest κ of 8, the top soil's ratio is
    // 0.5·(4/8) = 0.25.
    s.mesh_ratio = c.mesh_ratio * (s.kappa / kappa_max);
  } else {
    // Putting dt = dz²·factor/(2κ) into κ·dt/dz² leaves factor/2, so a factor of 2 gives exactly 1
    // whatever the soil.
    s.mesh_ratio = c.dt_factor / 2.0;
    s.largest_mesh_ratio = s.mesh_ratio * (kappa_max / s.kappa);
  }
}

double case_omega(const SoilCase& c) {
  return c.period_h > 0 ? angular_frequency(c.period_h) : standard::omega;
}

}  // namespace

Surface case_surface(const SoilCase& c) {
  Surface surface;
  surface.mean_C = c.mean_C;
  surface.swing_C = c.swing_C;
  surface.omega = case_omega(c);
  surface.annual_swing_C = c.annual_swing_C;
  // Days count from 1, so day 1 peaks at hour 0 and day 200 at 24·199 = 4776 h.
  surface.annual_peak_h = 24.0 * (c.annual_peak_day - 1);
  return surface;
}

LayeredColumn case_column(const SoilCase& c) {
  LayeredColumn column;
  // The top soil becomes an ordinary first layer at depth 0, so code walking the column needs no
  // special case for it.
  column.layers.push_back({0.0, c.capacity, c.conductivity, "", c.water});
  column.layers.insert(column.layers.end(), c.layers.begin(), c.layers.end());
  // Whole cells set the bottom, not the depth asked: 31 cm at 2 cm spacing truncates to 15 nodes
  // and a bottom at 30 cm.
  column.bottom_cm = node_count(c.depth, c.dz) * c.dz;
  column.bottom = c.bottom;
  column.bottom_C = c.bottom_C;
  return column;
}

bool case_holds_water(const SoilCase& c) {
  return holds_water(c.water) ||
         std::any_of(c.layers.begin(), c.layers.end(),
                     [](const SoilLayer& layer) { return holds_water(layer.water); });
}

// The order matters: the step needs kappa, and the mesh ratios need both. node_count converts to
// int, so the grid must have passed check_grid before this is called.
CaseSetup case_setup(const SoilCase& c) {
  CaseSetup s;
  s.kappa = thermal_diffusivity(c.conductivity, c.capacity);
  s.N = node_count(c.depth, c.dz);
  s.dt = case_time_step(c, s.kappa);
  set_mesh_ratios(c, s);
  s.zd = damping_depth(s.kappa, case_omega(c));
  s.tend = 24.0 * c.days;
  // Counting stops just past the limit rather than loop for ages on a
  // hopeless case.
  s.steps = steps_to_reach(s.dt, s.tend, max_run_steps + 1);
  return s;
}

namespace {

using Fields = std::vector<CaseField>;

// Infinity and nan fail as well as 0 and negatives, which lets the checks below use it on computed
// results that may have overflowed or underflowed.
bool positive(double v) {
  return std::isfinite(v) && v > 0;
}

// The first of values that is not above 0.
CaseProblem first_not_above_zero(std::initializer_list<std::pair<CaseField, double>> values) {
  // The order of the list decides which field is reported when several are wrong.
  for (const auto& [field, value] : values) {
    if (!positive(value)) {
      return {{field}, short_number(value) + " is not a number above 0"};
    }
  }
  return {};
}

// Each value on its own, in the order a reader meets them.
CaseProblem check_values(const SoilCase& c) {
  using enum CaseField;
  if (CaseProblem p =
          first_not_above_zero({{capacity, c.capacity}, {conductivity, c.conductivity}});
      !p.empty()) {
    return p;
  }
  // Written as the negation of the accepted range because every comparison with nan is false;
  // testing for theta < 0 or theta > 1 would let nan through.
  if (!(std::isfinite(c.theta) && c.theta >= 0 && c.theta <= 1)) {
    return {{theta}, short_number(c.theta) + " is not a number from 0 to 1"};
  }
  if (CaseProblem p = first_not_above_zero(
          {{dt_factor, c.dt_factor}, {dz, c.dz}, {depth, c.depth}, {days, c.days}});
      !p.empty()) {
    return p;
  }
  // Depths are in cm; a column this thin was most likely meant in metres.
  if (c.depth < 1) {
    // A depth of 0.3 is answered with the suggestion --depth 30. Exactly 1 cm is accepted.
    return {{depth},
            short_number(c.depth) + " cm is a column thinner than 1 cm; depths are in cm (" +
                short_number(c.depth) + " m would be --depth " + short_number(c.depth * 100) + ")"};
  }
  return {};
}

// The fields that set the time step.
Fields time_step_fields(const SoilCase& c) {
  using enum CaseField;
  if (c.dt_h > 0) {
    return {dt};
  }
  if (c.mesh_ratio > 0) {
    // Names the soils together, since the one that limits the step may be a layer rather than the
    // top soil.
    return {mesh_ratio, dz, soils};
  }
  return {dt_factor, dz, conductivity, capacity};
}

std::string depth_and_spacing(const SoilCase& c) {
  return short_number(c.depth) + " cm / " + short_number(c.dz) + " cm gives ";
}

CaseProblem check_grid(const SoilCase& c) {
  // Truncates as a double instead of calling node_count, because a quotient beyond int's range
  // must be turned away before it is converted. The checks after this one do call node_count.
  const double nodes = std::trunc(c.depth / c.dz);
  if (!(nodes >= 1 && nodes <= max_case_nodes)) {
    return {{CaseField::depth, CaseField::dz},
            depth_and_spacing(c) + short_number(nodes) + " interior nodes; it must give 1 to " +
                std::to_string(max_case_nodes)};
  }
  // A finite spacing can still have an unusable square: depth and dz both 1e200 give one node, but
  // dz² overflows to infinity.
  if (!positive(c.dz * c.dz)) {
    return {{CaseField::depth, CaseField::dz},
            depth_and_spacing(c) + "a node spacing too " + (c.dz > 1 ? "large" : "small") +
                " to step (its square is " + short_number(c.dz * c.dz) + ")"};
  }
  return {};
}

// Every soil's diffusivity must be a number the scheme can step with.
CaseProblem check_soils(const SoilCase& c) {
  const double w = case_surface(c).omega;
  for (const SoilLayer& soil : case_column(c).layers) {
    // Two acceptable numbers can divide to infinity or to 0, such as 1e200 / 1e-200, so the
    // quotient is tested, and then the damping depth made from it.
    const double kappa = thermal_diffusivity(soil.conductivity, soil.capacity);
    if (!(positive(kappa) && positive(damping_depth(kappa, w)))) {
      return {soil.top_cm == 0 ? Fields{CaseField::conductivity, CaseField::capacity}
                               : Fields{CaseField::layers},
              short_number(soil.conductivity) + " / " + short_number(soil.capacity) +
                  " gives a diffusivity of " + short_number(kappa) + " cm²/h, too extreme to step"};
    }
  }
  return {};
}

// Layers start below the surface, inside the column, each below the last.
CaseProblem check_layers(const SoilCase& c) {
  // The same N·dz as case_column uses, so a layer starting in the part of the depth cut off by
  // truncation is refused: at 31 cm and 2 cm spacing, one from 30.5 cm lies below the 30 cm
  // bottom.
  const double bottom = node_count(c.depth, c.dz) * c.dz;
  double above = 0;
  for (const SoilLayer& layer : c.layers) {
    // Both bounds are strict, so a layer at 0 or at the same depth as the one before is refused,
    // which leaves no layer without thickness. A nan depth fails too.
    if (!(layer.top_cm > above && layer.top_cm < bottom)) {
      return {{CaseField::layers},
              "a layer from " + short_number(layer.top_cm) + " cm is " +
                  (layer.top_cm >= bottom
                       ? "not inside the column (0 to " + short_number(bottom) + " cm)"
                       : "not below the one before it (" + short_number(above) +
                             " cm); give the layers top down")};
    }
    above = layer.top_cm;
  }
  return {};
}

CaseProblem check_time_step(const SoilCase& c) {
  // Applies only when dt_factor sets the step. Both factors passed on their own, but their product
  // can still overflow or vanish.
  if (c.dt_h == 0 && c.mesh_ratio == 0 && !positive(c.dz * c.dz * c.dt_factor)) {
    return {{CaseField::dt_factor},
            short_number(c.dt_factor) + " times dz² = " + short_number(c.dz * c.dz) +
                " cm² is too " + (c.dt_factor > 1 ? "large" : "small") + " to step"};
  }
  const CaseSetup s = case_setup(c);
  if (!positive(s.dt)) {
    return {time_step_fields(c), "the time step comes to " + short_number(s.dt) + " h, too " +
                                     (s.dt > 0 ? "long" : "short") + " to step"};
  }
  // A step equal to the run length passes and gives a run of one step. The {days} in the reason is
  // replaced in problem_text.
  if (s.dt > s.tend) {
    return {time_step_fields(c), "the time step of " + short_number(s.dt) +
                                     " h is longer than the whole run ({days} " +
                                     short_number(c.days) + ": " + short_number(s.tend) + " h)"};
  }
  // The count stops at one past the limit, so it shows only that the limit was exceeded; the
  // message estimates the real number as tend/dt.
  if (s.steps > max_run_steps) {
    Fields fields = time_step_fields(c);
    // The run length goes first, as shortening the run is also a way out.
    fields.insert(fields.begin(), CaseField::days);
    return {fields, "the run would take about " + short_number(s.tend / s.dt) + " steps of " +
                        short_number(s.dt) + " h, more than " + std::to_string(max_run_steps) +
                        "; use a longer time step or fewer {days}"};
  }
  return {};
}

// One soil's water: each value, then the frozen soil its defaults make.
// field(f) says where the front end names it (the top soil's own fields, or
// its layers).
CaseProblem check_soil_water(const Water& w, double capacity, double conductivity,
                             const std::function<Fields(CaseField)>& field) {
  if (!(std::isfinite(w.content) && w.content >= 0 && w.content <= 1)) {
    return {field(CaseField::water),
            short_number(w.content) + " is not a water content from 0 to 1"};
  }
  if (!std::isfinite(w.freezing_point_C)) {
    return {field(CaseField::freezing_point),
            short_number(w.freezing_point_C) + " is not a number"};
  }
  if (!(std::isfinite(w.freezing_range_C) && w.freezing_range_C >= 0)) {
    return {field(CaseField::freezing_range),
            short_number(w.freezing_range_C) + " is not a number from 0"};
  }
  for (const auto& [f, value] :
       {std::pair{CaseField::frozen_capacity, w.frozen_capacity},
        std::pair{CaseField::frozen_conductivity, w.frozen_conductivity}}) {
    if (!(std::isfinite(value) && value >= 0)) {
      return {field(f), short_number(value) + " is not a number above 0 (0: derived)"};
    }
  }
  // How a soil without water freezes means nothing: given alone, it was
  // meant for water forgotten.
  const Water dry;
  // "Given" can only mean different from a default Water, so a value that equals its default
  // passes unnoticed for a dry soil.
  for (const auto& [f, value, none] :
       {std::tuple{CaseField::freezing_point, w.freezing_point_C, dry.freezing_point_C},
        std::tuple{CaseField::freezing_range, w.freezing_range_C, dry.freezing_range_C},
        std::tuple{CaseField::frozen_capacity, w.frozen_capacity, dry.frozen_capacity},
        std::tuple{CaseField::frozen_conductivity, w.frozen_conductivity,
                   dry.frozen_conductivity}}) {
    if (!holds_water(w) && value != none) {
      return {field(f), short_number(value) +
                            " is given for a soil that holds no water to freeze; give its water "
                            "content as well"};
    }
  }
  // Tests the value the run would use, whether given or derived, because a derived one can fail
  // although its inputs passed above.
  if (holds_water(w) && !positive(frozen_capacity(capacity, w))) {
    return {field(CaseField::frozen_capacity),
            "the frozen soil's capacity comes to " + short_number(frozen_capacity(capacity, w)) +
                " J/(cm³·K) from a capacity of " + short_number(capacity) +
                " and a water content of " + short_number(w.content) + "; give it"};
  }
  if (holds_water(w) && !positive(frozen_conductivity(conductivity, w))) {
    return {field(CaseField::frozen_conductivity),
            "the frozen soil's conductivity comes to " +
                short_number(frozen_conductivity(conductivity, w))};
  }
  return {};
}

CaseProblem check_water(const SoilCase& c) {
  // The top soil's water has fields of its own, so each is passed on unchanged.
  if (CaseProblem p = check_soil_water(c.water, c.capacity, c.conductivity,
                                       [](CaseField f) { return Fields{f}; });
      !p.empty()) {
    return p;
  }
  for (const SoilLayer& layer : c.layers) {
    // Whatever field is at fault, a layer's problem is reported under layers; the depth put before
    // the reason tells which layer it is.
    if (CaseProblem p = check_soil_water(layer.water, layer.capacity, layer.conductivity,
                                         [](CaseField) { return Fields{CaseField::layers}; });
        !p.empty()) {
      p.reason = "a layer from " + short_number(layer.top_cm) + " cm: " + p.reason;
      return p;
    }
  }
  return {};
}

}  // namespace

CaseProblem check_case(const SoilCase& c) {
  // The order is part of the logic: check_grid divides by the dz that check_values passed,
  // check_soils and check_layers count nodes that check_grid has bounded, and check_time_step
  // derives the whole setup. A new check belongs after those whose results it uses.
  for (const auto check :
       {check_values, check_grid, check_soils, check_layers, check_water, check_time_step}) {
    if (CaseProblem problem = check(c); !problem.empty()) {
      return problem;
    }
  }
  return {};
}

std::string problem_text(const CaseProblem& problem,
                         const std::function<std::string(CaseField)>& name) {
  std::string text;
  for (const CaseField field : problem.fields) {
    text += (text.empty() ? "" : " / ") + name(field);
  }
  text += ": ";
  // {days} in a reason is where it names a field by the front end's word.
  const std::string_view reason = problem.reason;
  for (std::size_t at = 0; at < reason.size();) {
    const std::size_t open = reason.find("{days}", at);
    // When no placeholder is left, open is npos and substr clips the oversized length to the rest
    // of the reason.
    text += reason.substr(at, open - at);
    if (open == std::string_view::npos) break;
    text += name(CaseField::days);
    // Steps over the 6 characters of "{days}". The inserted name is not searched again.
    at = open + 6;
  }
  return text;
}
