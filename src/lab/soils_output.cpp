/*
 * Turns a list of soils into three texts: a CSV, a gnuplot script and a fixed-width console table.
 * The CSV and the table print the figures soil_wave gives for each soil, while the script takes
 * only the damping depth from it and samples swing and delay down to the chart depth. The samples
 * are embedded in the script, which therefore needs no CSV beside it. Nothing is written to disk
 * here; callers receive strings.
 */
#include "lab/soils_output.hpp"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "model/standard_case.hpp"
#include "model/waves.hpp"
#include "plotting/gnuplot_script.hpp"
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"
#include "text/width.hpp"

namespace {

// The depth the pictures reach (cm): below it even the deepest-reaching
// soil's swing is under a tenth of a degree.
constexpr double chart_depth_cm = 60.0;
constexpr double chart_step_cm = 0.5;
// Marked by a grey line across both panels, so that the curves can be read against the table.
constexpr double table_depth_cm = soil_table_depth_cm;
// Serves both as the swing at the surface and as the right end of the swing axis.
constexpr double surface_amplitude_C = standard::surface_swing_C;

// Line colour by soil kind; dry soils are drawn dashed, saturated ones solid.
const char* soil_colour(const std::string& name) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // "sand-dry" matches. Names with none of the three prefixes, such as "reference", end up black.
  if (name.rfind("sand", 0) == 0) {
    return "#e08214";
  }
  if (name.rfind("clay", 0) == 0) {
    return "#b2182b";
  }
  if (name.rfind("peat", 0) == 0) {
    return "#1b7837";
  }
  return "#000000";
}

}  // namespace

std::string soils_csv(const std::vector<Soil>& soils) {
  std::string out =
      "name,capacity_J_cm3K,conductivity_J_cmhK,diffusivity_cm2_h,damping_depth_cm,"
      "amplitude_10cm_C,lag_10cm_h\n";
  for (const Soil& soil : soils) {
    const SoilWave wave = soil_wave(soil);
    out += csv_text(soil.name) + "," + csv_number(soil.capacity) + "," +
           csv_number(soil.conductivity) + "," + csv_number(wave.diffusivity) + "," +
           csv_number(wave.zd) + "," + csv_number(wave.amplitude_10) + "," +
           csv_number(wave.lag_10) + "\n";
  }
  return out;
}

std::string soils_script(const std::vector<Soil>& soils, const std::string& png_name) {
  std::ostringstream gp;
  gp << script_start(
      {"The soils' waves", "pngcairo size 1400,700 font 'DejaVu Sans,11'", png_name});
  // One block per soil: depth (cm), swing about the mean (°C), delay (h).
  gp << "$wave << EOD\n";
  // 60 / 0.5 = 120 intervals, and the loop includes both ends, so each soil gets 121 points from 0
  // to 60 cm.
  const int points = static_cast<int>(chart_depth_cm / chart_step_cm);
  for (const Soil& soil : soils) {
    const double zd_cm = soil_wave(soil).zd;
    for (int k = 0; k <= points; ++k) {
      const double z = k * chart_step_cm;
      gp << exact_number(z) << ' ' << exact_number(wave_amplitude(surface_amplitude_C, z, zd_cm))
         << ' ' << exact_number(wave_lag(z, zd_cm, standard::omega)) << '\n';
    }
    // Two blank lines end a gnuplot data set, which makes each soil a block of its own, numbered
    // from 0 in list order.
    gp << "\n\n";
  }
  gp << "EOD\n";

  // Builds the plot command for one panel: column 2 (swing) or 3 (delay) runs along x, with depth
  // from column 1 on y.
  const auto curves = [&](int column) {
    std::string plot = "plot ";
    for (std::size_t k = 0; k < soils.size(); ++k) {
      const std::string& name = soils[k].name;
      const bool dry = name.find("-dry") != std::string::npos;
      // The index must equal the soil's place in the data block above. The second soil's swing,
      // for example, becomes "$wave index 1 using 2:1", joined to the first by a comma and a line
      // continuation.
      plot += (k > 0 ? ",\\\n  " : "") + std::string("$wave index ") + std::to_string(k) +
              " using " + std::to_string(column) + ":1 with lines linewidth " +
              (name == "reference" ? "3" : "2") + " dashtype " + (dry ? "2" : "1") +
              " linecolor rgb '" + soil_colour(name) + "' title " + gnuplot_string(name);
    }
    return plot + "\n";
  };
  // The ±10 °C and 24 h in this title are literal text and do not follow the constants. The range
  // [60:0] is reversed to put the surface at the top, and these settings hold for both panels.
  gp << "set multiplot layout 1,2 title 'How the daily swing fades and lags with depth in each "
        "soil (closed form, surface swing ±10 °C, period 24 h)' font ',13'\n"
     << "set ylabel 'depth (cm)'\nset yrange [" << exact_number(chart_depth_cm) << ":0]\n"
     << "set grid\nset key bottom right\n"
     << "set arrow 1 from graph 0, first " << exact_number(table_depth_cm) << " to graph 1, first "
     << exact_number(table_depth_cm) << " nohead dashtype 3 linecolor rgb '#808080'\n";
  gp << "set title 'Daily swing about the mean: 10·exp(−z/zd)'\n"
     << "set xlabel 'swing (°C)'\nset xrange [0:" << exact_number(surface_amplitude_C) << "]\n"
     << curves(2);
  // Delay grows with depth, so its curves run towards the bottom right; the key moves to the top
  // to keep clear of them.
  gp << "set title 'Delay of the wave behind the surface: (z/zd)/ω'\n"
     << "set xlabel 'delay (h)'\nset xrange [0:*]\nset key top right\n"
     << curves(3);
  // Closing the output makes gnuplot finish the PNG file.
  gp << "unset multiplot\nset output\n";
  return gp.str();
}

std::string soils_table(const std::vector<Soil>& soils) {
  // Sets the number of columns for every loop below, so header, units and cells must each keep
  // seven entries in the same order.
  const std::size_t widths[] = {16, 11, 14, 13, 15, 16, 14};
  const char* const header[] = {"soil",          "capacity",       "conductivity", "diffusivity",
                                "damping depth", "swing at 10 cm", "lag at 10 cm"};
  const char* const units[] = {"", "J/(cm³·K)", "J/(cm·h·K)", "cm²/h", "cm", "± °C", "h"};
  std::string out;
  for (const auto* line : {header, units}) {
    for (std::size_t k = 0; k < std::size(widths); ++k) {
      // Names are aligned left and figures right.
      out += k > 0 ? pad_left(line[k], widths[k]) : pad_right(line[k], widths[k]);
    }
    out += '\n';
  }
  for (const Soil& soil : soils) {
    const SoilWave wave = soil_wave(soil);
    const std::string cells[] = {soil.name,
                                 fixed_number(soil.capacity, 2),
                                 fixed_number(soil.conductivity, 2),
                                 fixed_number(wave.diffusivity, 2),
                                 fixed_number(wave.zd, 2),
                                 fixed_number(wave.amplitude_10, 2),
                                 fixed_number(wave.lag_10, 2)};
    for (std::size_t k = 0; k < std::size(widths); ++k) {
      out += k > 0 ? pad_left(cells[k], widths[k]) : pad_right(cells[k], widths[k]);
    }
    out += '\n';
  }
  return out;
}
