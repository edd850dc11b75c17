// A case run in memory from its start until the model time reaches its end,
// the loop soiltemp runs, beside its exact periodic state at every step.
#pragma once

#include <functional>
#include <limits>

#include "model/soil_case.hpp"

// The state after one step, as the step callback sees it.
struct StepView {
  long long step = 0;          // 1 for the first step
  double time_h = 0;           // model time (h)
  int N = 0;                   // interior nodes
  double dz = 0;               // node spacing (cm): node i lies at (i − 0.5)·dz
  const double* T = nullptr;   // numerical profile, T[0 … N+1] (°C)
  const double* Ta = nullptr;  // exact periodic state, Ta[0 … N+1] (°C)
  double surface_C = 0;        // the surface temperature, the periodic state at depth 0 (°C)
  // A run whose soils hold water (nullptr and nan otherwise): each node's
  // liquid part of its water and its ice content (cm³/cm³), [0 … N+1], and
  // the depth of the deepest ice (ice_front_depth; nan when none) (cm).
  const double* liquid = nullptr;
  const double* ice = nullptr;
  double ice_front_cm = std::numeric_limits<double>::quiet_NaN();
};

// The largest |numerical − periodic state| of a run over the interior nodes
// 1 … N and every step. Not finite once the scheme has blown up.
struct RunDifference {
  double max_abs_C = 0;  // largest difference (°C); nan when a value was nan
  double depth_cm = 0;   // where it occurred (cm)
  double time_h = 0;     // when it occurred (h)
  long long steps = 0;   // steps run
  // The largest difference over the run's last 24 h, where a start that was
  // not the periodic state has died away (°C).
  double last_day_max_C = 0;
};

// Runs a checked case from its start at t = 0 until the model time is no
// longer below the end time, exactly as soiltemp's loop does, calling
// on_step (when set) after every step. Memory is linear in the nodes.
RunDifference run_case(const SoilCase& c, const std::function<void(const StepView&)>& on_step = {});
