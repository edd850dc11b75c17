// fit.png: the measured and modelled temperature at the sensors in between
// over time (the test period shaded), κ of every window by method, and the
// whole period's amplitude (log scale) and lag against depth with the lines
// each method's κ implies.
#pragma once

#include <string>

#include "fit/field_fit.hpp"

// A gnuplot script that reads series.csv, estimates.csv and harmonics.csv in
// its directory and draws png_name.
std::string fit_script(const FieldFit& fit, const FitRequest& request, const std::string& png_name);
