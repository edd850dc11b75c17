#include "model/settling.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "model/grid.hpp"
#include "model/waves.hpp"

namespace {

SoilCase started_periodic(SoilCase c) {
  c.start = StartKind::periodic;
  return c;
}

// Where the remnant is held at zero below the column, and whether the mode
// is a quarter sine (a closed bottom) or a half sine: the boundary nodes lie
// half a spacing outside the column, a held face's value is the mean of its
// two nodes, a closed face's the slope between them.
struct ModeShape {
  double length_cm = 0;  // from the node above the surface, at −dz/2
  double waves = 1;      // half sines over the length: 1, or ½ for a closed bottom
};

ModeShape mode_shape(const SoilCase& c, int N) {
  switch (c.bottom) {
    case BottomKind::given:
      return {(N + 1) * c.dz, 1.0};
    case BottomKind::fixed:
      return {(N + 0.5) * c.dz, 1.0};
    case BottomKind::no_flux:
      return {(N + 0.5) * c.dz, 0.5};
  }
  return {};
}

}  // namespace

SlowestMode slowest_mode(const SoilCase& c, double tolerance_C) {
  SlowestMode mode;
  if (!c.layers.empty() || c.start != StartKind::uniform) {
    return mode;
  }
  const CaseSetup s = case_setup(c);
  const ModeShape shape = mode_shape(c, s.N);
  const PeriodicState state = periodic_state(case_column(c), case_surface(c));
  const double k = shape.waves * std::numbers::pi / shape.length_cm;
  // The start's remnant projected on the mode over the nodes.
  double along = 0, norm = 0;
  for (int i = 1; i <= s.N; ++i) {
    const double z = node_depth(i, c.dz);
    const double phi = std::sin(k * (z + c.dz / 2));
    along += (c.initial_C - periodic_temperature(state, z, 0.0)) * phi;
    norm += phi * phi;
  }
  mode.length_cm = shape.length_cm;
  mode.closed_bottom = shape.waves != 1.0;
  mode.time_constant_h = 1 / (k * k * s.kappa);
  mode.amplitude_C = std::fabs(along / norm);
  mode.estimate_h = mode.amplitude_C <= tolerance_C
                        ? 0.0
                        : mode.time_constant_h * std::log(mode.amplitude_C / tolerance_C);
  return mode;
}

SettlingTwin::SettlingTwin(const SoilCase& c, double tolerance_C) : twin_(started_periodic(c)) {
  settling_.tolerance_C = tolerance_C;
  settling_.mode = slowest_mode(c, tolerance_C);
}

void SettlingTwin::follow(const StepView& view) {
  twin_.advance(1);
  const StepView twin = twin_.view();
  double remnant = 0;
  for (int i = 1; i <= view.N; ++i) {
    const double d = std::fabs(view.T[i] - twin.T[i]);
    remnant = std::isnan(d) || std::isnan(remnant) ? std::nan("") : std::max(remnant, d);
  }
  settling_.final_remnant_C = remnant;
  if (!(remnant <= settling_.tolerance_C)) {
    settling_.settled_h = std::nan("");
  } else if (std::isnan(settling_.settled_h)) {
    settling_.settled_h = view.time_h;
  }
}
