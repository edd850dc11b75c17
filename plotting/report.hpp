// What a run leaves behind: the table of every step, the summary printed at
// the end, and the gnuplot scripts for report.png and profile.gif.
#pragma once

#include <string>
#include <vector>

#include "step_record.hpp"

// The figures printed at the end of a run.
struct RunSummary {
  int steps = 0;                    // steps answered
  double final_time_h = 0;          // model time of the last step (h)
  double max_abs_diff_C = 0;        // largest |numerical − closed form| (°C)
  double max_diff_depth_cm = 0;     // depth where it occurred (cm)
  double max_diff_time_h = 0;       // model time when it occurred (h)
  double turnaround_median_us = 0;  // median turnaround (µs)
  double turnaround_p90_us = 0;     // 90th percentile turnaround (µs)
};

// The value below which fraction (0 … 1) of values lie, by the nearest-rank
// rule; 0 for no values.
double nearest_rank_percentile(std::vector<double> values, double fraction);

// Summary of the steps; all zero for none.
RunSummary summarize_run(const std::vector<StepRecord>& steps);

// The summary as console lines.
std::string format_summary(const RunSummary& summary);

// "day 2, 14:32" for a model time in hours from the start of day 1.
std::string day_and_hour(double time_h);

// Shortest text that reads back as the same double.
std::string number_text(double value);

// history.csv: header step,time_h,depth_cm,numerical_C,closed_form_C, then
// one row per step and depth.
std::string history_csv(const std::vector<StepRecord>& steps);

// A gnuplot script drawing the three-panel report into png_name (cairo PNG):
// last-day profiles with their envelope, temperature against time at 1, 5, 9
// and 15 cm, and the numerical − closed-form difference over depth and time.
std::string report_script(const std::vector<StepRecord>& steps, const std::string& png_name);

// A gnuplot script animating the profile over the run into gif_name.
std::string animation_script(const std::vector<StepRecord>& steps, const std::string& gif_name);
