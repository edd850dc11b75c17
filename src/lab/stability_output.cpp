#include "lab/stability_output.hpp"

#include <cmath>

#include "plotting/report_files.hpp"
#include "studies/stability_map.hpp"
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"

std::string stability_csv(const std::vector<StabilityCell>& cells) {
  // A blown-up run's difference may be inf or nan: an empty cell, and blew_up says why.
  std::string out = "theta,mesh_ratio,max_difference_C,stable_in_theory,blew_up\n";
  for (const auto& cell : cells) {
    out += csv_number(cell.theta) + "," + csv_number(cell.mesh_ratio) + "," +
           csv_number(cell.max_difference_C) + "," + (cell.stable_in_theory ? "1," : "0,") +
           (has_blown_up(cell.max_difference_C) ? "1" : "0") + "\n";
  }
  return out;
}

namespace {

// Half the spacing of evenly spaced values (0 for fewer than two).
double half_step(const std::vector<double>& values) {
  return values.size() < 2 ? 0.0 : (values[1] - values[0]) / 2;
}

// Square root of the ratio of geometrically spaced values (1 for fewer than two).
double half_ratio(const std::vector<double>& values) {
  return values.size() < 2 ? 1.0 : std::sqrt(values[1] / values[0]);
}

// The map's extent: the cells' spacing and the axes that hold them whole,
// with a default frame when there are none.
struct MapExtent {
  double dtheta = 0;      // half a cell's width in theta
  double ratio_step = 1;  // square root of a cell's height ratio in r
  double theta_low = 0;
  double theta_high = 1;
  double r_low = 0.1;
  double r_high = 10;
};

MapExtent map_extent(const std::vector<double>& thetas, const std::vector<double>& mesh_ratios) {
  MapExtent extent;
  extent.dtheta = half_step(thetas);
  extent.ratio_step = half_ratio(mesh_ratios);
  if (!thetas.empty()) {
    extent.theta_low = thetas.front() - extent.dtheta;
    extent.theta_high = thetas.back() + extent.dtheta;
  }
  if (!mesh_ratios.empty()) {
    extent.r_low = mesh_ratios.front() / extent.ratio_step;
    extent.r_high = mesh_ratios.back() * extent.ratio_step;
  }
  return extent;
}

// Terminal, titles, the axes and the logarithmic colour scale up to cap.
std::string map_frame(const MapExtent& extent, const std::string& png_name,
                      const std::string& cap) {
  std::string s;
  s += csv_picture_start("The stability map", png_name, 1000, 720);
  s += "set title 'Largest |numerical - closed form| over three days, standard soil, "
       "soiltemp boundary order'\n";
  s += "set xlabel 'weight of the new time level {/Symbol q}'\n";
  s += "set ylabel 'mesh ratio r = {/Symbol k} dt / dz^2'\n";
  s += "set xrange [" + exact_number(extent.theta_low) + ":" + exact_number(extent.theta_high) +
       "]\n";
  s += "set yrange [" + exact_number(extent.r_low) + ":" + exact_number(extent.r_high) + "]\n";
  s += "set logscale y\n";
  s += "set logscale cb\n";
  s += "cb_low = 0.01\n";
  s += "set cbrange [cb_low:" + cap + "]\n";
  s += "set cblabel 'largest difference (°C)'\n";
  s += "set format cb '10^{%L}'\n";
  // Small differences light, large ones dark blue: a scale of one hue
  // family that reads the same to colour-blind eyes and in grey.
  s += "set palette defined (0 '#fee838', 0.25 '#c8b866', 0.5 '#948e77', 0.75 '#4c5a6e', "
       "1 '#00224e')\n";
  s += "set key inside top left opaque box\n";
  s += "set tics out\n";
  return s;
}

// The cells from csv_name, the limit the theory gives and soiltemp's own
// point.
std::string map_plot(const MapExtent& extent, const std::string& csv_name, const std::string& cap) {
  std::string s;
  // Cells a hair wider than their spacing, so that no seam shows between them.
  s += "dtheta = 1.06 * " + exact_number(extent.dtheta) + "\n";
  s += "fr = " + exact_number(extent.ratio_step) + " ** 1.06\n";
  s += "cap = " + cap + "\n";
  // The limit of the explicit side, up to where it leaves the picture.
  s += "limit(x) = x < 0.5 - 1.0 / (4 * " + exact_number(extent.r_high) +
       ") ? 1.0 / (2 * (1 - 2 * x)) : 1/0\n";
  s += "set samples 1000\n";
  // Every cell first hatched as blown up; the finite ones then on top (inf
  // and huge values fail $3 <= cap, and nan's empty cell leaves $3 undefined,
  // so they stay hatched). Hatching, not
  // a colour, so that no shade of the scale can be taken for it.
  s += "set style fill solid 1.0 noborder\n";
  s += "set label 1 'soiltemp: {/Symbol q} = 0.7, r = 1' at first 0.72, first 1.25 front "
       "textcolor rgb 'black'\n";
  s += "plot '" + csv_name +
       "' skip 1 using 1:2:($1 - dtheta):($1 + dtheta):($2 / fr):($2 * fr) "
       "with boxxyerror fillstyle pattern 4 fillcolor rgb 'black' title 'blew up: > " +
       cap + " °C, inf, nan', \\\n";
  // A box whose colour is undefined is still drawn (in white): leave the
  // blown-up cells out by their position instead.
  s += "     '' skip 1 using 1:($3 <= cap ? $2 : 1/0):($1 - dtheta):($1 + dtheta):($2 / fr):"
       "($2 * fr):($3 < cb_low ? cb_low : $3) with boxxyerror fillcolor palette notitle, \\\n";
  // Orange stands out from every colour of the scale, to colour-blind eyes too.
  s += "     limit(x) with lines linewidth 3 linecolor rgb '#e66101' "
       "title 'limit in theory: r = 1/(2(1 - 2{/Symbol q}))', \\\n";
  s += "     '+' using (0.7):(1.0) every ::0::0 with points pointtype 7 pointsize 2 "
       "linecolor rgb 'black' notitle\n";
  return s;
}

}  // namespace

std::string stability_script(const std::vector<double>& thetas,
                             const std::vector<double>& mesh_ratios, const std::string& csv_name,
                             const std::string& png_name) {
  const std::string cap = exact_number(blown_up_difference_C);
  const MapExtent extent = map_extent(thetas, mesh_ratios);
  return map_frame(extent, png_name, cap) + map_plot(extent, csv_name, cap);
}
