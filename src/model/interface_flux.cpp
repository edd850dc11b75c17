#include "model/interface_flux.hpp"

#include <algorithm>

#include "model/grid.hpp"
#include "model/profile_flux.hpp"

InterfaceWatch::InterfaceWatch(const PeriodicState& state, int N, double dz, double from_h)
    : state_(state), dz_(dz), from_h_(from_h) {
  for (int k = 1; k < N; ++k) {
    const std::size_t upper = layer_at(state.column, node_depth(k, dz));
    const std::size_t lower = layer_at(state.column, node_depth(k + 1, dz));
    if (upper != lower) {
      faces_.push_back({k, upper, lower, {}, {}});
    }
  }
}

void InterfaceWatch::follow(const StepView& view) {
  if (view.time_h < from_h_) {
    return;
  }
  for (Face& face : faces_) {
    const double a = state_.column.layers[face.upper].conductivity;
    const double b = state_.column.layers[face.lower].conductivity;
    const double above = view.T[face.k], below = view.T[face.k + 1];
    const double T_face = (a * above + b * below) / (a + b);
    const double gradient_above = (T_face - above) / (dz_ / 2);
    const double gradient_below = (below - T_face) / (dz_ / 2);
    const double z = face.k * dz_;
    const double values[5] = {
        -a * gradient_above * watts_per_m2_in_one_j_per_cm2_h,
        -b * gradient_below * watts_per_m2_in_one_j_per_cm2_h,
        -periodic_flux(state_, z, view.time_h, face.upper) * watts_per_m2_in_one_j_per_cm2_h,
        gradient_above, gradient_below};
    for (int q = 0; q < 5; ++q) {
      face.low[q] = watched_ ? std::min(face.low[q], values[q]) : values[q];
      face.high[q] = watched_ ? std::max(face.high[q], values[q]) : values[q];
    }
  }
  watched_ = true;
}

std::vector<InterfaceSwing> InterfaceWatch::swings() const {
  std::vector<InterfaceSwing> swings;
  for (const Face& face : faces_) {
    const auto half_range = [&face](int q) { return (face.high[q] - face.low[q]) / 2; };
    swings.push_back({face.k * dz_, face.upper, face.lower, half_range(0), half_range(1),
                      half_range(2), half_range(3), half_range(4)});
  }
  return swings;
}
