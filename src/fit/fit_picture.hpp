// fit.png: the measured and modelled temperature at the sensors in between
// over time (the test period shaded), κ of every window by method, and the
// whole period's amplitude (log scale) and lag against depth with the lines
// each method's κ implies.
#pragma once

#include <string>

#include "fit/field_fit.hpp"

// The picture's own data: one row per time, the measured and modelled
// temperature at each drawn sensor (at most six), so that gnuplot reads a
// year in one short pass per curve rather than series.csv's every row.
std::string picture_csv(const FieldFit& fit);

// A gnuplot script that reads csv_name (picture_csv), estimates.csv and
// harmonics.csv in its directory and draws png_name; titled with record's
// station, its time axis naming record's clock.
std::string fit_script(const FieldFit& fit, const FitRequest& request, const std::string& csv_name,
                       const std::string& png_name, const Record& record);
