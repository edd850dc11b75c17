// A case run a slice at a time: the loop run_case makes, kept between calls,
// so that a front end that must answer its user between slices (the page)
// can run a long case without stopping to wait for it. run_case is one
// stepper run to its end.
#pragma once

#include <functional>
#include <vector>

#include "model/case_run.hpp"
#include "model/grid.hpp"
#include "model/theta_step.hpp"

class CaseStepper {
 public:
  // A checked case (check_case found nothing), at its start.
  explicit CaseStepper(const SoilCase& c);

  // Takes up to max_steps steps, calling on_step (when set) after each, as
  // run_case does; true once the model time is no longer below the end.
  bool advance(long long max_steps, const std::function<void(const StepView&)>& on_step = {});

  bool done() const { return done_; }
  // The largest difference so far, as run_case returns it at the end.
  const RunDifference& difference() const { return diff_; }
  // The state after the last step (step 0 and t = 0 before the first).
  StepView view() const;
  const CaseSetup& setup() const { return setup_; }
  const PeriodicState& state() const { return state_; }
  const Column& cells() const { return cells_; }

 private:
  SoilCase case_;
  CaseSetup setup_;
  PeriodicState state_;
  Column cells_;
  StepWorkspace workspace_;
  std::vector<double> T_, Ta_;
  RunDifference diff_;
  double t_ = 0.0;
  bool done_ = false;
};
