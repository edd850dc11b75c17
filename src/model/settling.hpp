// How long a start that is not the periodic state takes to be forgotten.
// The run is set beside the same case started from its periodic state, step
// by step on the same grid and time step, so that their difference is what
// is left of the start alone: the scheme's own error, which may be larger
// than the tolerance asked, does not mix in.
//
// Units: cm, h, °C.
#pragma once

#include <limits>

#include "model/case_run.hpp"
#include "model/case_stepper.hpp"

// The slowest mode of the start's remnant, for one soil: the remnant
// vanishes where both runs hold the same values (the node above the surface
// and, for a given or held bottom, below the column) or has no slope (a
// closed bottom), so it is a sum of sines that decay as e^(−t/τ); the
// slowest, of amplitude b, is the last to go.
struct SlowestMode {
  double length_cm = std::numeric_limits<double>::quiet_NaN();  // L between the held values
  bool closed_bottom = false;  // a quarter sine, τ four times as long
  double time_constant_h = std::numeric_limits<double>::quiet_NaN();  // τ = L²/(π²κ), ×4 closed
  double amplitude_C = std::numeric_limits<double>::quiet_NaN();      // b: the start's share
  // τ·ln(b/tolerance), 0 when b is within it already: when the slowest mode
  // alone falls to the tolerance.
  double estimate_h = std::numeric_limits<double>::quiet_NaN();
};

// The slowest mode of a checked case of one soil with a uniform start; all
// nan for a layered column, whose modes are not sines.
SlowestMode slowest_mode(const SoilCase& c, double tolerance_C);

// What the comparison found.
struct Settling {
  double tolerance_C = 0.1;
  // The time of the first step from which the remnant stays within the
  // tolerance to the end of the run; nan when it is not within at the end.
  double settled_h = std::numeric_limits<double>::quiet_NaN();
  double final_remnant_C = 0;  // the largest remnant over the nodes at the last step
  SlowestMode mode;
};

// The run's twin started from its periodic state, advanced a step each
// time the run takes one.
class SettlingTwin {
 public:
  // A checked case (check_case found nothing) whose start is uniform.
  SettlingTwin(const SoilCase& c, double tolerance_C);

  // Takes the twin's step matching the run's view (the run's next step) and
  // measures the remnant over the interior nodes.
  void follow(const StepView& view);

  const Settling& settling() const { return settling_; }

 private:
  CaseStepper twin_;
  Settling settling_;
};
