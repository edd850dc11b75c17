// The θ-step of a column whose matrix stays the same from step to step (one
// κ, v, dt and θ, both boundaries given, the textbook order): the
// elimination of its tridiagonal matrix done once, so that each step only
// forms the right-hand side, carries it down and substitutes back. The same
// arithmetic in the same order as advance_column, so the same numbers to the
// bit; a fit runs the model many thousand steps per trial, and this is most
// of its cost.
//
// Units: h, °C.
#pragma once

#include <span>
#include <vector>

#include "model/grid.hpp"

class FactoredStep {
 public:
  // The step of length dt (h) with weight theta on the new time.
  FactoredStep(const Column& column, double dt, double theta);

  // Advances T[0 … N+1] by one step: T[0] becomes top and T[N+1] bottom (°C)
  // at the new time, as advance_column with a given bottom and
  // BoundaryTreatment::textbook does.
  void advance(double* T, double top, double bottom);

  // Advances several columns of one size by a step each, T[k] by steps[k],
  // their eliminations interleaved node by node: each column's arithmetic is
  // its own advance's in the same order, so the same numbers to the bit, but
  // the processor carries the columns' chains at once where one column alone
  // waits at every node for the one before (a trial's runs side by side cost
  // little more than one).
  static void advance_together(std::span<FactoredStep* const> steps, std::span<double* const> T,
                               double top, double bottom);

  double dt() const { return dt_; }

 private:
  int N_ = 0;
  double dt_ = 0;
  // Row i's old-time part: −left[i]·T[i−1] + centre[i]·T[i] − right[i]·T[i+1].
  std::vector<double> left_, centre_, right_;
  // The eliminated matrix: each row's multiplier, diagonal and super-diagonal.
  std::vector<double> multiplier_, diagonal_, upper_;
  double first_lower_ = 0;  // row 1's sub-diagonal, which takes the top
  std::vector<double> d_;   // the right-hand side, carried down
};
