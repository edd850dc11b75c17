// The files and the console text of a fit: harmonics.csv, estimates.csv,
// rmse.csv and series.csv, and the summary soillab fit prints.
#pragma once

#include <string>

#include "field/period.hpp"
#include "field/quality.hpp"
#include "fit/field_fit.hpp"

// window,window_start,window_end,depth_cm,samples,mean_C,amplitude_C,lag_h
std::string harmonics_csv(const FieldFit& fit);

// window,window_start,window_end,method,upper_cm,lower_cm,diffusivity_cm2_h,
// velocity_cm_h,conductivity_J_cmhK,rmse_C, then the 95 % intervals
// diffusivity_low_cm2_h,diffusivity_high_cm2_h,velocity_low_cm_h,
// velocity_high_cm_h and flags (";"-separated words, empty when sound), then
// samples, diffusivity_se_cm2_h, velocity_se_cm_h and quality_flags (flags
// again, under a name that is not pandas' DataFrame.flags; flags stays for
// the scripts that read it): the windows in time order, the whole period
// last; empty where a value does not apply or cannot be had. Every window,
// method and pair has its row.
std::string estimates_csv(const FieldFit& fit);

// period,depth_cm,model_rmse_C,interpolation_rmse_C: fit, then test.
std::string rmse_csv(const FieldFit& fit);

// time,depth_cm,measured_C,model_C at the sensors in between, the fit
// period and then the test period.
std::string series_csv(const FieldFit& fit);

// An estimate for people: four significant digits in a fixed form that
// keeps its trailing zeros (11.00, 5.014, 0.06430), very large or small
// values in powers of ten; "-" for none.
std::string estimate_number(double value);

// "5.054 (4.981–5.128)": the estimate and its 95 % interval where known.
std::string with_range(double value, const Interval& range);

// What was read: the files and layout, the period, sensors, samples, gaps.
std::string record_summary(const FieldPeriod& period, const FieldFit& fit);

// What the data checks found and what was done with it, and the frozen
// readings and what was left out for them.
std::string checks_summary(QcMode mode, const std::vector<QualityFinding>& findings,
                           const FieldFit& fit, const FitRequest& request);

// The whole period's estimates with their intervals and flags, the
// numerical fit and its grid, the windows' flags counted, the error per
// sensor, the conduction note where it applies and the legend.
std::string fit_summary(const FieldFit& fit, const FitRequest& request);
