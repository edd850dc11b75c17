/*
 * Tracks the extremes of flux and gradient at each face where the soil changes. The constructor
 * finds those faces once from the soils of neighbouring nodes. Each followed step from from_h_ on
 * then widens the stored ranges, and swings() halves them.
 */
#include "model/interface_flux.hpp"

#include <algorithm>
#include <limits>

#include "model/profile_flux.hpp"

InterfaceWatch::InterfaceWatch(const PeriodicState& state, const Column& cells, double from_h)
    : state_(state), cells_(cells), from_h_(from_h) {
  const int N = cells.N;
  const auto soil = [&](int i) { return layer_at(state.column, node_depth(i, cells.dz)); };
  for (int k = 1; k < N; ++k) {
    const std::size_t upper = soil(k), lower = soil(k + 1);
    if (upper != lower) {
      // The one-sided slopes read nodes k − 2 to k + 3, which must be interior: with N = 6 only k
      // = 3 qualifies. Testing the outermost node on each side is enough, as the layer index never
      // decreases with depth.
      const bool one_sided = k >= 3 && k + 3 <= N && soil(k - 2) == upper && soil(k + 3) == lower;
      faces_.push_back({k, upper, lower, one_sided, {}, {}});
    }
  }
}

void InterfaceWatch::follow_face(Face& face, const StepView& view) const {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double to_W_m2 = watts_per_m2_in_one_j_per_cm2_h;
  const double* T = view.T;
  const int k = face.k;
  const double dz = view.dz, z = k * dz;
  // A quadratic through each soil's three nodes nearest the face, its slope
  // at the face: (2T₀ − 3T₁ + T₂)/dz from nodes ½, 1½ and 2½ cells away.
  const double above = face.one_sided ? (2 * T[k] - 3 * T[k - 1] + T[k - 2]) / dz : nan;
  // Nodes run away from the face downward here, so the mirrored formula needs the minus sign.
  const double below = face.one_sided ? -(2 * T[k + 1] - 3 * T[k + 2] + T[k + 3]) / dz : nan;
  const double a = state_.column.layers[face.upper].conductivity;
  const double b = state_.column.layers[face.lower].conductivity;
  // The order is fixed by swings(), which reads these by index. Fluxes are negated because λ·∂T/∂z
  // is positive upward.
  const double values[quantities] = {
      -cells_.conductance[static_cast<std::size_t>(k)] * dz * (T[k + 1] - T[k]) * to_W_m2,
      -periodic_flux(state_, z, view.time_h, layer_at(state_.column, z)) * to_W_m2,
      -a * above * to_W_m2,
      -b * below * to_W_m2,
      above,
      below};
  for (int q = 0; q < quantities; ++q) {
    face.low[q] = watched_ ? std::min(face.low[q], values[q]) : values[q];
    face.high[q] = watched_ ? std::max(face.high[q], values[q]) : values[q];
  }
}

void InterfaceWatch::follow(const StepView& view) {
  if (view.time_h < from_h_) {
    return;
  }
  for (Face& face : faces_) {
    follow_face(face, view);
  }
  // Set only after the loop, so that on the first watched step every face seeds its extremes from
  // its own values.
  watched_ = true;
}

std::vector<InterfaceSwing> InterfaceWatch::swings() const {
  std::vector<InterfaceSwing> swings;
  for (const Face& face : faces_) {
    const auto half_range = [&face](int q) { return (face.high[q] - face.low[q]) / 2; };
    swings.push_back({layer_face(state_.column.layers[face.lower].top_cm, cells_.dz), face.upper,
                      face.lower, half_range(0), half_range(1), half_range(2), half_range(3),
                      half_range(4), half_range(5)});
  }
  return swings;
}
