// What soillab soils writes and prints: soils.csv, the gnuplot script that
// draws soils.png and the console table.
#pragma once

#include <string>
#include <vector>

#include "studies/soils.hpp"

// soils.csv: name,capacity_J_cm3K,conductivity_J_cmhK,diffusivity_cm2_h,
// damping_depth_cm,amplitude_10cm_C,lag_10cm_h, one row per soil.
std::string soils_csv(const std::vector<Soil>& soils);

// A gnuplot script drawing soils.png (cairo PNG) into png_name: the daily
// swing 10·exp(−z/zd) and the delay of the wave against depth, one curve per soil.
std::string soils_script(const std::vector<Soil>& soils, const std::string& png_name);

// The table printed on the console: one line per soil.
std::string soils_table(const std::vector<Soil>& soils);
