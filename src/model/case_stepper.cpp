/*
 * Steps a case through time beside its exact periodic state. The constructor sets the profile at t
 * = 0; each pass of advance then moves the time, refreshes the periodic state, takes its boundary
 * values for the step and updates the differences. Wet cases step enthalpy and derive liquid, ice
 * and the frost front from it, while dry ones step temperature directly. The state stays in the
 * members, so a later call resumes where the last one stopped.
 */
#include "model/case_stepper.hpp"

#include <algorithm>
#include <cmath>

namespace {

// The periodic state at every node of the grid.
void periodic_profile(const PeriodicState& state, double spacing, double time,
                      std::vector<double>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = periodic_temperature(state, node_depth(static_cast<int>(i), spacing), time);
  }
}

// The bottom of a step: a deep soil's periodic value below the column, or
// the case's own.
StepBottom step_bottom(const SoilCase& c, double periodic_below) {
  return c.bottom == BottomKind::given ? StepBottom{BottomKind::given, periodic_below}
                                       : StepBottom{c.bottom, c.bottom_C};
}

// Keeps the largest |numerical − periodic state| over nodes 1 … N.
void track_difference(RunDifference& diff, const std::vector<double>& T,
                      const std::vector<double>& Ta, int N, double spacing, double time) {
  for (int i = 1; i <= N; ++i) {
    // The test is strict, so a tie keeps the earlier step and the shallower node. Once the maximum
    // is nan nothing replaces it, and depth and time stay those of the first nan.
    const double d = std::fabs(T[i] - Ta[i]);
    // A nan (a blown-up run) wins over every number, so that it is seen.
    if (d > diff.max_abs_C || (std::isnan(d) && !std::isnan(diff.max_abs_C))) {
      diff.max_abs_C = d;
      diff.depth_cm = node_depth(i, spacing);
      diff.time_h = time;
    }
  }
}

void track_last_day(RunDifference& diff, const std::vector<double>& T,
                    const std::vector<double>& Ta, int N) {
  for (int i = 1; i <= N; ++i) {
    diff.last_day_max_C = std::max(diff.last_day_max_C, std::fabs(T[i] - Ta[i]));
  }
}

}  // namespace

// Members are initialised in the class's declaration order: the cells and T_ need setup_.N, and
// Ta_ needs T_'s size. The two extra entries are the boundary nodes 0 and N + 1.
CaseStepper::CaseStepper(const SoilCase& c)
    : case_(c),
      setup_(case_setup(c)),
      state_(periodic_state(case_column(c), case_surface(c))),
      cells_(layered_cells(case_column(c), setup_.N, c.dz)),
      T_(static_cast<std::size_t>(setup_.N) + 2, c.initial_C),
      Ta_(T_.size()) {
  if (c.start == StartKind::periodic) {
    periodic_profile(state_, c.dz, 0.0, T_);
  }
  periodic_profile(state_, c.dz, 0.0, Ta_);
  if (case_holds_water(c)) {
    wet_ = true;
    water_ = layered_water_cells(case_column(c), setup_.N, c.dz);
    // The enthalpy comes from the start profile, so T_ must be final here; the liquid part, the
    // front and the start heat then follow from it in turn.
    H_ = column_enthalpy(water_, T_.data());
    liquid_.resize(T_.size());
    ice_.resize(T_.size());
    phase_profile(water_, H_.data(), liquid_.data(), ice_.data());
    ice_front_cm_ = ice_front_depth(water_, liquid_.data());
    start_heat_ = column_heat(water_, H_.data(), liquid_.data());
  }
}

void CaseStepper::step_water(StepBottom bottom) {
  const StepHeat heat = advance_enthalpy(water_, enthalpy_, H_.data(), T_.data(), Ta_[0], bottom,
                                         setup_.dt, case_.theta, case_.boundary);
  // The heat through the faces adds up over the run, while the iteration count keeps its worst
  // step.
  energy_.top_J_cm2 += heat.top_J_cm2;
  energy_.bottom_J_cm2 += heat.bottom_J_cm2;
  energy_.most_iterations = std::max(energy_.most_iterations, heat.iterations);
  energy_.unconverged_steps += heat.converged ? 0 : 1;
  phase_profile(water_, H_.data(), liquid_.data(), ice_.data());
  ice_front_cm_ = ice_front_depth(water_, liquid_.data());
}

EnergyBalance CaseStepper::energy() const {
  // Works on a copy, so the running face totals stay untouched; stored heat is a change since the
  // start.
  EnergyBalance balance = energy_;
  if (wet_) {
    const ColumnHeat now = column_heat(water_, H_.data(), liquid_.data());
    balance.sensible_J_cm2 = now.sensible_J_cm2 - start_heat_.sensible_J_cm2;
    balance.latent_J_cm2 = now.latent_J_cm2 - start_heat_.latent_J_cm2;
  }
  return balance;
}

bool CaseStepper::advance(long long max_steps,
                          const std::function<void(const StepView&)>& on_step) {
  const int N = setup_.N;
  for (long long k = 0; k < max_steps && !done_; ++k) {
    t_ = t_ + setup_.dt;
    // Must precede the step, which takes its top and any given bottom from Ta_ at the new time.
    periodic_profile(state_, case_.dz, t_, Ta_);
    // A given bottom of a wet case is conduction's periodic state below the
    // column: it must lie deeper than the frost reaches.
    if (wet_) {
      step_water(step_bottom(case_, Ta_[N + 1]));
    } else {
      advance_column(cells_, workspace_, T_.data(), Ta_[0], step_bottom(case_, Ta_[N + 1]),
                     setup_.dt, case_.theta, case_.boundary);
    }
    ++diff_.steps;
    track_difference(diff_, T_, Ta_, N, case_.dz, t_);
    // With an end of 48 h this counts steps after t = 24 h; a run shorter than a day counts from
    // its first step.
    if (t_ > setup_.tend - 24.0) {
      track_last_day(diff_, T_, Ta_, N);
    }
    // The last step may pass the end: steps of 1 h towards 2.5 h stop at 3 h. Set before the
    // callback, so done() is already true in the last one.
    done_ = !(t_ < setup_.tend);
    if (on_step) {
      on_step(view());
    }
  }
  return done_;
}

StepView CaseStepper::view() const {
  // The pointers lead into the stepper's own vectors, which the next step overwrites. The surface
  // needs its own evaluation, as node 0 lies half a spacing above it.
  return StepView{diff_.steps,
                  t_,
                  setup_.N,
                  case_.dz,
                  T_.data(),
                  Ta_.data(),
                  periodic_temperature(state_, 0.0, t_),
                  wet_ ? liquid_.data() : nullptr,
                  wet_ ? ice_.data() : nullptr,
                  ice_front_cm_};
}
