/*
 * Keeps a running minimum per depth, then walks down from the surface through the unbroken run of
 * depths that froze and interpolates where it ends.
 */
#include "model/profile.hpp"

#include <limits>

#include "model/grid.hpp"

ColdestTracker::ColdestTracker(int N)
    : coldest_C_(static_cast<std::size_t>(N) + 1, std::numeric_limits<double>::infinity()),
      when_h_(coldest_C_.size(), std::numeric_limits<double>::quiet_NaN()) {}

void ColdestTracker::follow(const StepView& view) {
  spacing_ = view.dz;
  for (std::size_t i = 0; i < coldest_C_.size(); ++i) {
    // Node 0 lies half a spacing above the ground, so slot 0 takes the surface temperature
    // instead.
    const double value = i == 0 ? view.surface_C : view.T[i];
    if (value < coldest_C_[i]) {
      coldest_C_[i] = value;
      when_h_[i] = view.time_h;
    }
  }
}

FrostReach ColdestTracker::frost() const {
  const double spacing = spacing_;
  FrostReach reach;
  for (std::size_t i = 1; i < coldest_C_.size(); ++i) {
    reach.soil_froze = reach.soil_froze || coldest_C_[i] <= 0;
  }
  if (!(coldest_C_[0] <= 0)) {
    return reach;
  }
  // The last frozen depth down from the surface: [0] at 0 cm, [i] at node i.
  std::size_t last = 0;
  while (last + 1 < coldest_C_.size() && coldest_C_[last + 1] <= 0) {
    ++last;
  }
  const auto depth = [spacing](std::size_t i) {
    return i == 0 ? 0.0 : node_depth(static_cast<int>(i), spacing);
  };
  reach.time_h = when_h_[last];
  reach.depth_cm = depth(last);
  if (last + 1 < coldest_C_.size()) {
    // Between the last frozen depth and the next, linearly in their coldest.
    const double a = coldest_C_[last], b = coldest_C_[last + 1];
    // Here a <= 0 < b, so the divisor is positive: coldest values −1 at 2.5 cm and 3 at 3.5 cm
    // give 2.5 + 1 · 1/4 = 2.75 cm.
    reach.depth_cm += (depth(last + 1) - depth(last)) * (0 - a) / (b - a);
  }
  return reach;
}
