/*
 * Steps a soil column through one cold season and reads its temperatures at the sensor depths.
 * Temperature and enthalpy start from one profile and are then advanced together in place. Each
 * sample is read before its interval is stepped, so the first shows the starting state.
 */
#include "synthetic/synthetic_winter.hpp"

#include <cmath>
#include <numbers>

#include "model/enthalpy_step.hpp"
#include "model/waves.hpp"

namespace {

double surface_C(const WinterRecipe& r, double t_h) {
  const double season = std::sin(std::numbers::pi * t_h / (r.days * 24));
  return r.mean_C - r.winter_C * season + r.daily_C * std::cos(angular_frequency(24) * t_h);
}

// The profile at depth z, linear between nodes.
double at_depth(const std::vector<double>& T, double dz, double z) {
  const auto i = static_cast<std::size_t>(z / dz);
  const double f = z / dz - static_cast<double>(i);
  // At or below the last node the bottom value is returned, so no read passes the end.
  return i + 1 < T.size() ? T[i] * (1 - f) + T[i + 1] * f : T.back();
}

}  // namespace

FieldPeriod synthetic_winter(const WinterRecipe& r) {
  // Interior nodes only: 300 cm at 1 cm gives 299, and T adds both boundaries for 301.
  const int N = static_cast<int>(std::lround(r.column_cm / r.dz_cm)) - 1;
  Water water;
  water.content = r.water;
  const WaterColumn column =
      uniform_water_column(N, r.dz_cm, r.capacity, r.kappa * r.capacity, water);
  std::vector<double> T(static_cast<std::size_t>(N) + 2, r.mean_C);
  // Set before the enthalpy is derived, so that both agree at the surface.
  T[0] = surface_C(r, 0);
  std::vector<double> H = column_enthalpy(column, T.data());
  EnthalpyWorkspace work;
  FieldPeriod period;
  for (const double z : r.depths_cm) period.record.sensors.push_back({"T", z, {}});
  const auto samples = static_cast<std::size_t>(std::llround(r.days * 24 / r.interval_h));
  // The 1e-9 stops rounding from adding a step; 1 h at 0.3 h gives 4 steps of 0.25 h.
  const int steps = std::max(1, static_cast<int>(std::ceil(r.interval_h / r.dt_h - 1e-9)));
  const double dt = r.interval_h / steps;
  for (std::size_t i = 0; i < samples; ++i) {
    const double t = static_cast<double>(i) * r.interval_h;
    period.record.times_h.push_back(t);
    for (auto& sensor : period.record.sensors) {
      sensor.values.push_back(at_depth(T, r.dz_cm, sensor.depth_cm));
    }
    for (int j = 1; j <= steps; ++j) {
      advance_enthalpy(column, work, H.data(), T.data(), surface_C(r, t + j * dt),
                       {BottomKind::given, r.mean_C}, dt, 0.5, BoundaryTreatment::textbook);
    }
  }
  // Takes the last depth listed as the deepest, so depths_cm must ascend.
  period.bottom = r.depths_cm.size() - 1;
  return period;
}
