/*
 * Turns enthalpies into liquid and ice, locates the front once from ice and once from temperature,
 * and sums heat. ice_front_depth and column_heat read liquid in the node layout phase_profile
 * writes. The tracker derives step lengths from successive view times, so views must come in time
 * order.
 */
#include "model/frozen_ground.hpp"

#include <cmath>

#include "model/grid.hpp"

double ice_content(const PhaseCell& cell, double liquid) {
  // The cell's latent heat is θw·ρw·L: the water's mass per volume times L.
  return cell.latent / latent_heat_J_per_g * (1 - liquid) / ice_density;
}

void phase_profile(const WaterColumn& column, const double* H, double* liquid, double* ice) {
  for (std::size_t i = 0; i < column.cells.size(); ++i) {
    liquid[i] = liquid_fraction(column.cells[i], H[i]);
    ice[i] = ice_content(column.cells[i], liquid[i]);
  }
}

double ice_front_depth(const WaterColumn& column, const double* liquid) {
  for (int i = column.N; i >= 1; --i) {
    if (column.cells[i].latent > 0 && liquid[i] < 1) {
      // The cell's top plus its frozen part: i = 5, liquid 0.25 and dz 2 give 9.5 cm.
      return (i - liquid[i]) * column.dz;
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double zero_front_depth(const StepView& view) {
  const auto depth = [&](int i) { return i == 0 ? 0.0 : node_depth(i, view.dz); };
  const auto value = [&](int i) { return i == 0 ? view.surface_C : view.T[i]; };
  for (int i = view.N; i >= 1; --i) {
    const double below = value(i), above = value(i - 1);
    // Exactly 0 counts as cold, so the two values differ here and the division is never by zero.
    if ((below <= 0) != (above <= 0)) {
      return depth(i - 1) + (0 - above) / (below - above) * (depth(i) - depth(i - 1));
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}

ColumnHeat column_heat(const WaterColumn& column, const double* H, const double* liquid) {
  ColumnHeat heat;
  for (int i = 1; i <= column.N; ++i) {
    const double latent = column.cells[i].latent * liquid[i];
    heat.latent_J_cm2 += latent * column.dz;
    heat.sensible_J_cm2 += (H[i] - latent) * column.dz;
  }
  return heat;
}

FrozenGroundTracker::FrozenGroundTracker(int N) : frozen_h_(static_cast<std::size_t>(N) + 1) {}

void FrozenGroundTracker::follow(const StepView& view) {
  const double dt = view.time_h - last_h_;
  // Moved on before the return, so hours without ice data are not charged to the next step.
  last_h_ = view.time_h;
  if (view.ice == nullptr) {
    return;
  }
  bool any = false;
  for (int i = 1; i <= view.N; ++i) {
    if (view.ice[i] > 0) {
      frozen_h_[i] += dt;
      any = true;
    }
  }
  ice_h_ += any ? dt : 0.0;
  // Comparisons with nan are false: the first front needs the isnan test.
  if (view.ice_front_cm > deepest_cm_ || (std::isnan(deepest_cm_) && view.ice_front_cm >= 0)) {
    deepest_cm_ = view.ice_front_cm;
    deepest_h_ = view.time_h;
  }
}
