// Water that freezes in a soil: how much a soil holds, where and over what
// range of temperature it freezes, what frozen soil stores and conducts, and
// each cell's enthalpy (sensible plus latent heat) against its temperature.
//
// Units: cm, °C, J, g; capacity J/(cm³·K), conductivity J/(cm·h·K),
// enthalpy J/cm³.
#pragma once

// Latent heat of fusion of water (J/g).
inline constexpr double latent_heat_J_per_g = 334.0;
// Densities (g/cm³) and specific heats (J/(g·K)) of water and ice near 0 °C.
inline constexpr double water_density = 1.0;
inline constexpr double ice_density = 0.917;
inline constexpr double water_specific_heat = 4.18;
inline constexpr double ice_specific_heat = 2.1;
// Conductivities of water and ice near 0 °C (J/(cm·h·K)): 0.57 and
// 2.2 W/(m·K), times 36.
inline constexpr double water_conductivity = 20.52;
inline constexpr double ice_conductivity = 79.2;

// The water a soil holds and how it freezes. content 0: a dry soil; a case
// none of whose soils holds water is stepped exactly as it always was.
struct Water {
  double content = 0;           // volumetric water content θw (cm³/cm³), 0 … 1
  double freezing_point_C = 0;  // all water liquid at and above it (°C)
  // Degrees below the freezing point over which the water freezes, its
  // liquid part falling linearly; 0: it freezes at the freezing point.
  double freezing_range_C = 0;
  double frozen_capacity = 0;      // frozen soil's heat capacity; 0: derived (J/(cm³·K))
  double frozen_conductivity = 0;  // frozen soil's conductivity; 0: derived (J/(cm·h·K))
};

// True when the soil holds water to freeze.
inline bool holds_water(const Water& water) {
  return water.content > 0;
}

// Frozen soil's heat capacity when not given: the same mass of water as ice,
// C + θw·ρw·(c_ice − c_water).
double frozen_capacity(double capacity, const Water& water);

// Frozen soil's conductivity when not given: the geometric-mean rule for a
// soil's conductivity, with ice in the pore space the water filled,
// λ·(λ_ice/λ_water)^θw.
double frozen_conductivity(double conductivity, const Water& water);

// Latent heat of a soil's water (J/cm³): θw·ρw·334.
double latent_heat(const Water& water);

// One cell's water as the enthalpy step needs it. Enthalpy is 0 where all the
// water has frozen (at solidus_C) and rises by the frozen capacity below it,
// by the thawed capacity above the freezing point and, in between, by the
// sensible heat of the mix plus the latent heat of the water that thaws.
struct PhaseCell {
  double solidus_C = 0;  // all water frozen at and below it: freezing point − range (°C)
  double range_C = 0;    // freezing range (°C)
  double frozen_capacity = 0;
  double thawed_capacity = 0;
  double latent = 0;  // latent heat (J/cm³)
  double frozen_conductivity = 0;
  double thawed_conductivity = 0;
  double liquidus_H = 0;  // enthalpy at the freezing point, all water liquid (J/cm³)
  bool uniform = true;    // no latent heat, one capacity: enthalpy straight in temperature
};

// The cell of a soil of that capacity and conductivity holding water (dry:
// one straight line through the freezing point).
PhaseCell phase_cell(double capacity, double conductivity, const Water& water);

// Enthalpy (J/cm³) at temperature T (°C).
double enthalpy(const PhaseCell& cell, double T);

// The piece of the curve holding H: 0 frozen (H ≤ 0), 1 freezing, 2 thawed.
// (This and the two below are inline: the enthalpy step asks them of every
// cell in every Newton iteration.)
inline int phase_piece(const PhaseCell& cell, double H) {
  if (cell.uniform || H <= 0) {
    return 0;
  }
  return H < cell.liquidus_H ? 1 : 2;
}

// Within a freezing range (range_C > 0): the degrees above the solidus at
// enthalpy H (0 … liquidus_H), and dT/dH there.
double range_offset(const PhaseCell& cell, double H);
double range_slope(const PhaseCell& cell, double H);

// Temperature (°C) at enthalpy H: the inverse of enthalpy, which for water
// freezing at one temperature holds the freezing point over the latent heat.
inline double temperature_of(const PhaseCell& cell, double H) {
  switch (phase_piece(cell, H)) {
    case 0:
      return cell.solidus_C + H / cell.frozen_capacity;
    case 1:
      return cell.range_C == 0 ? cell.solidus_C : cell.solidus_C + range_offset(cell, H);
    default:
      return cell.solidus_C + cell.range_C + (H - cell.liquidus_H) / cell.thawed_capacity;
  }
}

// dT/dH at H (K·cm³/J) on the piece holding H: 0 while water freezes at one
// temperature.
inline double temperature_slope(const PhaseCell& cell, double H) {
  switch (phase_piece(cell, H)) {
    case 0:
      return 1 / cell.frozen_capacity;
    case 1:
      return cell.range_C == 0 ? 0.0 : range_slope(cell, H);
    default:
      return 1 / cell.thawed_capacity;
  }
}

// True when temperature is straight in enthalpy on the piece holding H.
bool straight_piece(const PhaseCell& cell, int piece);

// Liquid part of the water at enthalpy H, 0 … 1 (1 in a dry soil).
double liquid_fraction(const PhaseCell& cell, double H);

// Conductivity (J/(cm·h·K)) with that liquid part: thawed^f·frozen^(1−f),
// the geometric-mean rule's own interpolation.
double phase_conductivity(const PhaseCell& cell, double liquid);

// ∫ T dH from H = 0 (all frozen) to H (°C·J/cm³): convex in H, its
// derivative the temperature; the nonlinear part of what the enthalpy step
// minimises.
double enthalpy_potential(const PhaseCell& cell, double H);
