/*
 * Drives one CaseStepper with a step limit so large that the end time stops it.
 */
#include "model/case_run.hpp"

#include <limits>

#include "model/case_stepper.hpp"

RunDifference run_case(const SoilCase& c, const std::function<void(const StepView&)>& on_step) {
  CaseStepper stepper(c);
  stepper.advance(std::numeric_limits<long long>::max(), on_step);
  return stepper.difference();
}
