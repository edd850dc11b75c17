// What soillab convergence writes and prints: convergence.csv, the console
// tables and the gnuplot script that draws convergence.png.
#pragma once

#include <string>
#include <vector>

#include "studies/convergence.hpp"

// convergence.csv: header study,boundary,theta,dz_cm,dt_h,max_difference_C,observed_order
// and one row per level; observed_order is empty on a first level.
std::string convergence_csv(const std::vector<ConvergenceSeries>& series);

// The console tables: per study, the step size, difference and observed
// order of each level beside the order theory expects.
std::string convergence_table(const std::vector<ConvergenceSeries>& series);

// A gnuplot script that reads csv_name and draws png_name: difference against
// step size on log–log axes for every series, time and space side by side,
// with reference slopes 1 and 2.
std::string convergence_script(const std::vector<ConvergenceSeries>& series,
                               const std::string& csv_name, const std::string& png_name);
