// soiltemp's own run, made here from the model library alone (set-up, then
// step after step until the model time reaches the end), for tests that
// compare the program, the viewer or the lab with it.
#pragma once

#include <functional>
#include <vector>

// What one step of the run leaves.
struct DefaultStep {
  int step = 0;                   // 1 for the first step
  int N = 0;                      // interior nodes
  const std::vector<double>& T;   // numerical profile, nodes 0 … N+1 (°C)
  const std::vector<double>& Ta;  // closed-form profile at the same time (°C)
};

// Runs the default case exactly as soiltemp does, calling on_step after every
// step (the model time is the global t). Leaves the model's globals as the
// run left them; returns the number of steps.
int run_default_case(const std::function<void(const DefaultStep&)>& on_step);
