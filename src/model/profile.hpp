// How deep the surface's frost reached over a run.
//
// Units: cm, °C.
#pragma once

#include <limits>
#include <vector>

#include "model/case_run.hpp"

// How deep the surface's frost reached over a run: the depth above which
// every depth was at or below 0 °C at some time (the surface included), and
// when its deepest node was coldest. A soil frozen from its start or from a
// cold bottom, below a surface that never freezes, is not the surface's frost.
struct FrostReach {
  double depth_cm = std::numeric_limits<double>::quiet_NaN();  // nan: the surface never froze
  double time_h = std::numeric_limits<double>::quiet_NaN();
  bool soil_froze = false;  // some node reached 0 °C, from the surface or not
};

// Each node's coldest temperature over a run and when it came.
class ColdestTracker {
 public:
  explicit ColdestTracker(int N);

  // After each step.
  void follow(const StepView& view);

  // The frost's reach over the steps followed.
  FrostReach frost() const;

 private:
  double spacing_ = 1;  // the grid's, from the steps followed
  // [0] the surface, [i] node i.
  std::vector<double> coldest_C_, when_h_;
};
