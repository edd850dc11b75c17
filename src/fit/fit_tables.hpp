// The files and the console text of a fit: harmonics.csv, estimates.csv,
// rmse.csv and series.csv, and the summary soillab fit prints.
#pragma once

#include <string>

#include "field/period.hpp"
#include "fit/field_fit.hpp"

// window,window_start,window_end,depth_cm,samples,mean_C,amplitude_C,lag_h
std::string harmonics_csv(const FieldFit& fit);

// window,window_start,window_end,method,upper_cm,lower_cm,diffusivity_cm2_h,
// velocity_cm_h,conductivity_J_cmhK,rmse_C, then the 95 % intervals
// diffusivity_low_cm2_h,diffusivity_high_cm2_h,velocity_low_cm_h,
// velocity_high_cm_h and flags (";"-separated words, empty when sound): the
// windows in time order, the whole period last; empty where a value does not
// apply or cannot be had. Every window, method and pair has its row.
std::string estimates_csv(const FieldFit& fit);

// period,depth_cm,model_rmse_C,interpolation_rmse_C: fit, then test.
std::string rmse_csv(const FieldFit& fit);

// time,depth_cm,measured_C,model_C at the sensors in between, the fit
// period and then the test period.
std::string series_csv(const FieldFit& fit);

// What was read: the files and layout, the period, sensors, samples, gaps.
std::string record_summary(const FieldPeriod& period, const FieldFit& fit);

// The whole period's estimates as a table, the numerical fit and its grid,
// the error per sensor and the conduction note where it applies.
std::string fit_summary(const FieldFit& fit, const FitRequest& request);
