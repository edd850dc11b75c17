// The built-in soils side by side: what the closed form says about each,
// how deep the daily wave reaches and how late it arrives.
#pragma once

#include <string>
#include <vector>

#include "model/soil.hpp"

// Where soils.csv reads the wave (cm).
inline constexpr double soil_table_depth_cm = 10.0;

// What the closed form says about a soil's daily wave.
struct SoilWave {
  double diffusivity = 0;   // conductivity/capacity (cm²/h)
  double zd = 0;            // damping depth (cm)
  double amplitude_10 = 0;  // daily swing about the mean at 10 cm (°C), 10·exp(−10/zd)
  double lag_10 = 0;        // delay of the wave at 10 cm behind the surface (h), (10/zd)/omega
};

// The closed form's wave in a soil under soiltemp's surface.
SoilWave soil_wave(const Soil& soil);
