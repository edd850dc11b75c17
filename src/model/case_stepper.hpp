// A case run a slice at a time: the loop run_case makes, kept between calls,
// so that a front end that must answer its user between slices (the page)
// can run a long case without stopping to wait for it. run_case is one
// stepper run to its end.
#pragma once

#include <functional>
#include <limits>
#include <vector>

#include "model/case_run.hpp"
#include "model/enthalpy_step.hpp"
#include "model/frozen_ground.hpp"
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
  // A case whose soils hold water is stepped on enthalpy (advance_enthalpy);
  // its cells' freezing curves, and its energy balance so far (zero for a
  // dry case, which is stepped by advance_column as it always was).
  bool holds_water() const { return wet_; }
  const WaterColumn& water_cells() const { return water_; }
  EnergyBalance energy() const;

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
  // The water's state, when the soils hold water: the nodes' enthalpy,
  // liquid part and ice, the heat at the start and what the faces passed.
  void step_water(StepBottom bottom);
  bool wet_ = false;
  WaterColumn water_;
  EnthalpyWorkspace enthalpy_;
  std::vector<double> H_, liquid_, ice_;
  double ice_front_cm_ = std::numeric_limits<double>::quiet_NaN();
  ColumnHeat start_heat_;
  EnergyBalance energy_;
};
