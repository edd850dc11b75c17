// The figures soilview prints at the end of a run: how far the numerical
// solution strayed from the closed form, and how quickly each turn went.
#pragma once

#include <string>
#include <vector>

#include "model/step_record.hpp"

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
