// soiltemp's own case, the one every front end starts from: the soil, the
// column, the surface wave and the numerics a plain soiltemp run uses.
//
// Units: cm, h, °C, J/(cm³·K), J/(cm·h·K).
#pragma once

namespace standard {
inline constexpr double capacity = 1.7;        // volumetric heat capacity (J/(cm³·K))
inline constexpr double conductivity = 12.0;   // thermal conductivity (J/(cm·h·K))
inline constexpr double depth_cm = 30.0;       // depth of the column (cm)
inline constexpr double dz_cm = 2.0;           // spacing between nodes (cm)
inline constexpr double surface_max_C = 30.0;  // highest surface temperature of the day (°C)
inline constexpr double surface_min_C = 10.0;  // lowest surface temperature of the day (°C)
// Angular frequency of the surface wave (1/h), with π taken as 3.14, so that
// the period 2·3.14/omega is exactly 24 h.
inline constexpr double omega = 3.14 / 12;
// The surface wave's period (h): exactly 24.
inline constexpr double period_h = 2 * 3.14 / omega;
inline constexpr double theta = 0.7;      // weight of the new time level
inline constexpr double end_h = 72.0;     // end time (h): three daily cycles
inline constexpr double dt_factor = 2.0;  // time step as a multiple of dz²/(2·κ)
inline constexpr double surface_mean_C = (surface_max_C + surface_min_C) * 0.5;
inline constexpr double surface_swing_C = (surface_max_C - surface_min_C) * 0.5;
}  // namespace standard
