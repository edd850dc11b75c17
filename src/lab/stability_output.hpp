// What soillab stability writes: the map as stability.csv and the gnuplot
// script that draws stability.png.
#pragma once

#include <string>
#include <vector>

#include "studies/stability_map.hpp"

// stability.csv: header theta,mesh_ratio,max_difference_C,stable_in_theory and
// one row per cell; a blown-up run's difference reads inf or nan.
std::string stability_csv(const std::vector<StabilityCell>& cells);

// A gnuplot script that reads csv_name and draws png_name: the largest
// difference over θ and r on logarithmic scales (blown-up cells in one dark
// colour), the limit r = 1/(2·(1 − 2θ)) over it and soiltemp's case marked.
// thetas and mesh_ratios are the map's axes, for the size of its cells.
std::string stability_script(const std::vector<double>& thetas,
                             const std::vector<double>& mesh_ratios, const std::string& csv_name,
                             const std::string& png_name);
