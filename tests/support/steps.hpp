// Steps of a run as a report sees them, made by hand for a test.
#pragma once

#include <utility>
#include <vector>

#include "model/step_record.hpp"

// A step with these rows and turnaround (µs).
inline StepRecord step_with(int step, double time_h, std::vector<ProfileRow> rows,
                            double turnaround_us) {
  StepRecord record;
  record.step = step;
  record.time_h = time_h;
  record.rows = std::move(rows);
  record.turnaround_us = turnaround_us;
  return record;
}
