// The built-in soils side by side: what the closed form says about each,
// how deep the daily wave reaches and how late it arrives.
#pragma once

#include <string>
#include <vector>

#include "model/soil.hpp"

// What the closed form says about a soil's daily wave.
struct SoilWave {
  double diffusivity = 0;   // conductivity/capacity (cm²/h)
  double zd = 0;            // damping depth (cm)
  double amplitude_10 = 0;  // daily swing about the mean at 10 cm (°C), 10·exp(−10/zd)
  double lag_10 = 0;        // delay of the wave at 10 cm behind the surface (h), (10/zd)/omega
};

// The closed form's wave in a soil, with the model's functions and omega.
SoilWave soil_wave(const Soil& soil);

// soils.csv: name,capacity_J_cm3K,conductivity_J_cmhK,diffusivity_cm2_h,
// damping_depth_cm,amplitude_10cm_C,lag_10cm_h, one row per soil.
std::string soils_csv(const std::vector<Soil>& soils);

// A gnuplot script drawing soils.png (cairo PNG) into png_name: the daily
// swing 10·exp(−z/zd) and the delay of the wave against depth, one curve per soil.
std::string soils_script(const std::vector<Soil>& soils, const std::string& png_name);

// The table printed on the console: one line per soil.
std::string soils_table(const std::vector<Soil>& soils);
