#include "model/freezing.hpp"

#include <cmath>

double frozen_capacity(double capacity, const Water& water) {
  if (water.frozen_capacity > 0) {
    return water.frozen_capacity;
  }
  return capacity + water.content * water_density * (ice_specific_heat - water_specific_heat);
}

double frozen_conductivity(double conductivity, const Water& water) {
  if (water.frozen_conductivity > 0) {
    return water.frozen_conductivity;
  }
  return conductivity * std::pow(ice_conductivity / water_conductivity, water.content);
}

double latent_heat(const Water& water) {
  return water.content * water_density * latent_heat_J_per_g;
}

PhaseCell phase_cell(double capacity, double conductivity, const Water& water) {
  PhaseCell cell;
  const bool wet = holds_water(water);
  cell.range_C = wet ? water.freezing_range_C : 0.0;
  cell.solidus_C = water.freezing_point_C - cell.range_C;
  cell.thawed_capacity = capacity;
  cell.thawed_conductivity = conductivity;
  cell.frozen_capacity = wet ? frozen_capacity(capacity, water) : capacity;
  cell.frozen_conductivity = wet ? frozen_conductivity(conductivity, water) : conductivity;
  cell.latent = wet ? latent_heat(water) : 0.0;
  cell.liquidus_H = cell.range_C * (cell.frozen_capacity + cell.thawed_capacity) / 2 + cell.latent;
  cell.uniform = cell.latent == 0 && cell.frozen_capacity == cell.thawed_capacity;
  return cell;
}

namespace {

// Within the freezing range, s degrees above the solidus, the liquid part is
// s/R, the capacity Cf + (Cu − Cf)·s/R, so H(s) = Cf·s + (Cu − Cf)·s²/(2R) +
// L·s/R = a·s² + b·s.
struct RangeQuadratic {
  double a = 0;
  double b = 0;
};

RangeQuadratic range_quadratic(const PhaseCell& cell) {
  return {(cell.thawed_capacity - cell.frozen_capacity) / (2 * cell.range_C),
          cell.frozen_capacity + cell.latent / cell.range_C};
}

}  // namespace

// s at enthalpy H inside the range: the root of a·s² + b·s = H in the form
// that does not cancel; H' = b + 2a·s > 0 on the range keeps it real.
double range_offset(const PhaseCell& cell, double H) {
  const RangeQuadratic q = range_quadratic(cell);
  return 2 * H / (q.b + std::sqrt(q.b * q.b + 4 * q.a * H));
}

double range_slope(const PhaseCell& cell, double H) {
  const RangeQuadratic q = range_quadratic(cell);
  return 1 / (q.b + 2 * q.a * range_offset(cell, H));
}

bool straight_piece(const PhaseCell& cell, int piece) {
  return piece != 1 || cell.range_C == 0 || cell.thawed_capacity == cell.frozen_capacity;
}

double enthalpy(const PhaseCell& cell, double T) {
  const double s = T - cell.solidus_C;
  if (cell.uniform) {
    return cell.frozen_capacity * s;
  }
  // At the freezing point itself the water is liquid: a soil cooled to it
  // has yet to give up its latent heat.
  if (s >= cell.range_C) {
    return cell.liquidus_H + cell.thawed_capacity * (s - cell.range_C);
  }
  if (s <= 0) {
    return cell.frozen_capacity * s;
  }
  const RangeQuadratic q = range_quadratic(cell);
  return (q.a * s + q.b) * s;
}

double liquid_fraction(const PhaseCell& cell, double H) {
  switch (phase_piece(cell, H)) {
    case 0:
      return cell.latent == 0 ? 1.0 : 0.0;
    case 1:
      return cell.range_C == 0 ? H / cell.latent : range_offset(cell, H) / cell.range_C;
    default:
      return 1.0;
  }
}

double phase_conductivity(const PhaseCell& cell, double liquid) {
  if (liquid >= 1 || cell.thawed_conductivity == cell.frozen_conductivity) {
    return cell.thawed_conductivity;
  }
  if (liquid <= 0) {
    return cell.frozen_conductivity;
  }
  return cell.frozen_conductivity *
         std::pow(cell.thawed_conductivity / cell.frozen_conductivity, liquid);
}

namespace {

// χ(T) = ∫ H dT from the solidus to T, piece by piece.
double enthalpy_integral(const PhaseCell& cell, double T) {
  const double s = T - cell.solidus_C;
  if (cell.uniform || s <= 0) {
    return cell.frozen_capacity * s * s / 2;
  }
  const double r = std::fmin(s, cell.range_C);
  double chi = 0;
  if (r > 0) {
    const RangeQuadratic q = range_quadratic(cell);
    chi = (q.a * r / 3 + q.b / 2) * r * r;
  }
  const double w = s - r;
  return chi + (cell.liquidus_H + cell.thawed_capacity * w / 2) * w;
}

}  // namespace

double enthalpy_potential(const PhaseCell& cell, double H) {
  // ∫ T dH = H·T(H) − ∫ H dT: integration by parts, exact on every piece.
  const double T = temperature_of(cell, H);
  return H * T - enthalpy_integral(cell, T);
}
