// The soils that --soil names: soiltemp's own and six from a published table
// of thermal properties (sand, clay and peat, each dry and saturated), with
// what the closed form says about each: how deep the daily wave reaches and
// how late it arrives.
#pragma once

#include <string>
#include <vector>

// One built-in soil.
struct Soil {
  std::string name;         // what --soil takes: "reference", "sand-dry", …
  double capacity = 0;      // volumetric heat capacity (J/(cm³·K))
  double conductivity = 0;  // thermal conductivity (J/(cm·h·K))
};

// What the closed form says about a soil's daily wave.
struct SoilWave {
  double diffusivity = 0;   // conductivity/capacity (cm²/h)
  double zd = 0;            // damping depth (cm)
  double amplitude_10 = 0;  // daily swing about the mean at 10 cm (°C), 10·exp(−10/zd)
  double lag_10 = 0;        // delay of the wave at 10 cm behind the surface (h), (10/zd)/omega
};

// Every built-in soil, reference first.
const std::vector<Soil>& built_in_soils();

// The soil of that name, or nullptr.
const Soil* find_soil(const std::string& name);

// The names of the built-in soils joined by ", ".
std::string soil_names();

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
