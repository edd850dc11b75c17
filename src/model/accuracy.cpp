#include "model/accuracy.hpp"

#include <algorithm>
#include <cmath>

#include "model/grid.hpp"
#include "model/waves.hpp"
#include "text/numbers.hpp"

namespace {

// The period (h) of the shortest surface wave that swings: the daily one
// (soiltemp's is 2·3.14/ω, 24 h, as its ω takes π as 3.14), else the yearly
// one; 0 for a surface that does not swing.
double shortest_period(const SoilCase& c) {
  if (c.swing_C > 0) {
    return c.period_h > 0 ? c.period_h : standard::period_h;
  }
  return c.annual_swing_C > 0 ? hours_per_year : 0.0;
}

// The shortest damping depth (cm) of the shortest swinging wave over the
// column's soils.
double shallowest_damping_depth(const SoilCase& c) {
  const double omega = c.swing_C > 0 ? case_surface(c).omega : angular_frequency(hours_per_year);
  double zd = damping_depth(thermal_diffusivity(c.conductivity, c.capacity), omega);
  for (const SoilLayer& layer : c.layers) {
    zd =
        std::min(zd, damping_depth(thermal_diffusivity(layer.conductivity, layer.capacity), omega));
  }
  return zd;
}

AccuracyWarning time_step_warning(const SoilCase& c, double dt) {
  const double period = shortest_period(c);
  if (!(period > 0 && dt > most_steps_fraction_of_period * period)) return {};
  // The surface is seen only at the steps: its timing is known to half a step.
  const double degrees = 360.0 * (dt / 2) / period;
  return {"the time step of " + short_number(dt, 3) +
              " h is longer than a twentieth of the shortest surface period (" +
              short_number(period, 4) + " h): the wave's timing is resolved to about ±" +
              short_number(dt / 2, 3) + " h, a phase error of up to " + short_number(degrees, 3) +
              "°",
          "dt " + short_number(dt, 3) + " h > period/20"};
}

AccuracyWarning spacing_warning(const SoilCase& c) {
  if (shortest_period(c) == 0) return {};
  const double zd = shallowest_damping_depth(c);
  if (!(c.dz > most_spacing_fraction_of_depth * zd)) return {};
  return {"the node spacing of " + short_number(c.dz, 3) +
              " cm is coarser than a third of the shallowest damping depth of the " +
              (c.swing_C > 0 ? "daily" : "yearly") + " wave (" + short_number(zd, 3) +
              " cm): its decay with depth is resolved by under three nodes",
          "dz " + short_number(c.dz, 3) + " cm > damping depth/3"};
}

}  // namespace

double modelled_layer_top(double top_cm, double spacing) {
  // Node i takes the lower soil when its depth (i − 0.5)·dz is at or below top_cm.
  const double first_node = std::ceil(top_cm / spacing + 0.5);
  return (first_node - 1) * spacing;
}

std::vector<AccuracyWarning> accuracy_warnings(const SoilCase& c) {
  std::vector<AccuracyWarning> warnings;
  for (AccuracyWarning w : {time_step_warning(c, case_setup(c).dt), spacing_warning(c)}) {
    if (!w.text.empty()) warnings.push_back(std::move(w));
  }
  for (const SoilLayer& layer : c.layers) {
    const double top = modelled_layer_top(layer.top_cm, c.dz);
    if (std::fabs(top - layer.top_cm) > 1e-9 * std::max(1.0, layer.top_cm)) {
      warnings.push_back(
          {"the layer from " + short_number(layer.top_cm) +
               " cm lies inside a cell: the grid puts it at the cell face at " + short_number(top) +
               " cm",
           "layer " + short_number(layer.top_cm) + " cm modelled at " + short_number(top) + " cm"});
    }
  }
  return warnings;
}

std::string accuracy_brief(const std::vector<AccuracyWarning>& warnings) {
  std::string brief;
  for (const AccuracyWarning& w : warnings) {
    brief += (brief.empty() ? "" : "; ") + w.brief;
  }
  return brief;
}
