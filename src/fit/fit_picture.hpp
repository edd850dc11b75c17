// fit.png, titled with the record, its period and the whole period's κ
// with its interval: the measured and modelled temperature at the sensors
// in between over time (the test period shaded; the model's lines broken
// where it restarts), κ through the windows for the numerical fit and one
// pair's formulas with their intervals (flagged ones hollow), and the whole
// period's amplitude (log scale) and lag against depth with the lines each
// method's κ implies, each panel on the measured range.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fit/field_fit.hpp"

// The picture's own data: one row per time, the measured and modelled
// temperature at each drawn sensor (at most six), so that gnuplot reads a
// year in one short pass per curve rather than series.csv's every row.
std::string picture_csv(const FieldFit& fit);

// What the picture shows of the choices: the pair of the window panel.
struct PictureChoice {
  std::optional<double> pair_upper;  // the upper sensor's depth; none: the shallowest pair
};

// A gnuplot script that reads csv_name (picture_csv) and harmonics.csv in
// its directory and draws each of pictures ("fit.png", "fit.svg",
// "fit.pdf": the terminal told by the ending); titled with record's
// station, its time axis naming record's clock. With advection a sixth
// panel draws v window by window.
std::string fit_script(const FieldFit& fit, const FitRequest& request, const PictureChoice& choice,
                       const std::string& csv_name, const std::vector<std::string>& pictures,
                       const Record& record);
