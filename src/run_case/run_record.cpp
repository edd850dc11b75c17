/*
 * Turns a stepping case into a stored record: summary figures, a thinned series of steps and the
 * extremes of the last report period. record_run builds a stepper and a recorder on it, feeds the
 * recorder each view the stepper hands out, then calls finish and moves the result out. The plan
 * fixed in the constructor decides which steps and nodes are kept, while the trackers follow every
 * step handed in.
 */
#include "run_case/run_record.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "model/periodic_wave.hpp"
#include "model/profile_flux.hpp"
#include "model/shown_period.hpp"
#include "model/waves.hpp"

namespace {

// Where the last daily period of the run starts (h), or 0 for a shorter run.
double last_period_start(const SoilCase& c, const CaseSetup& setup) {
  return std::max(0.0, setup.tend - 2 * std::numbers::pi / case_surface(c).omega);
}

// The model time after the run's last step, by the additions the run makes.
double final_time(const CaseSetup& setup) {
  // Summing dt repeats the run's rounding, which steps * dt need not match in the last digits; the
  // range start is worked out from this end time.
  double t = 0.0;
  for (long long k = 0; k < setup.steps; ++k) {
    t = t + setup.dt;
  }
  return t;
}

// A NaN value fails both comparisons and leaves the bounds alone, but a NaN already in a bound
// stays there.
void widen(double& low, double& high, double value) {
  low = std::min(low, value);
  high = std::max(high, value);
}

// The extremes widened by one step of the same rows.
void widen(std::vector<StepRecord>& extremes, const StepRecord& step) {
  if (extremes.empty()) {
    // The first step seeds both records, so their step number, time and depths stay that step's.
    // Later steps must have the same rows in the same order, which using one plan ensures.
    extremes = {step, step};
    return;
  }
  StepRecord& low = extremes[0];
  StepRecord& high = extremes[1];
  for (std::size_t i = 0; i < step.rows.size(); ++i) {
    widen(low.rows[i].numerical_C, high.rows[i].numerical_C, step.rows[i].numerical_C);
    widen(low.rows[i].closed_form_C, high.rows[i].closed_form_C, step.rows[i].closed_form_C);
  }
  widen(low.surface_C, high.surface_C, step.surface_C);
  widen(low.bottom_C, high.bottom_C, step.bottom_C);
}

}  // namespace

double report_period_h(const SoilCase& c, const CaseSetup& setup) {
  if (c.annual_swing_C > 0 && setup.tend >= hours_per_year) {
    return hours_per_year;
  }
  return c.period_h > 0 ? c.period_h : 24.0;
}

std::vector<double> series_depths_cm(const SoilCase& c, const CaseSetup& setup,
                                     const std::vector<double>& given) {
  if (!given.empty()) {
    return given;
  }
  if (report_period_h(c, setup) != hours_per_year) {
    return {1.0, 5.0, 9.0, 15.0};
  }
  // Damping depth grows with the square root of the period: a zd of 10 cm for a 24 h wave gives
  // about 191 cm for the yearly one. In a 300 cm column, 95.5 and 191 cm are then kept and 382 cm
  // is dropped.
  const double yearly_cm =
      setup.zd * std::sqrt(hours_per_year / wave_period(case_surface(c).omega));
  std::vector<double> depths{c.dz / 2};
  for (const double multiple : {0.5, 1.0, 2.0}) {
    if (multiple * yearly_cm < c.depth) {
      depths.push_back(multiple * yearly_cm);
    }
  }
  return depths;
}

// Members initialise in the order the class declares them, so watch_from_h_ must stay declared
// before interfaces_, which takes it. Construct this before the first step, since start_front_cm_
// reads the ice front from the stepper's current view.
RunRecorder::RunRecorder(const CaseStepper& stepper, const SoilCase& c, std::string soil_label,
                         double settle_C, const std::vector<double>& series_cm)
    : stepper_(stepper),
      watch_from_h_(last_period_start(c, stepper.setup())),
      range_length_h_(report_period_h(c, stepper.setup())),
      interfaces_(stepper.state(), stepper.cells(), watch_from_h_),
      coldest_(stepper.setup().N),
      frozen_(stepper.setup().N),
      start_front_cm_(stepper.view().ice_front_cm) {
  const CaseSetup& setup = stepper.setup();
  RunOutcome& o = run_.outcome;
  o.soil_label = std::move(soil_label);
  o.accuracy = accuracy_warnings(c);
  o.plan = record_plan(setup.steps, setup.N, setup.dt, wave_period(case_surface(c).omega),
                       nodes_nearest(series_cm, c.dz, setup.N));
  if (c.start != StartKind::periodic) {
    twin_ = std::make_unique<SettlingTwin>(c, settle_C);
  }
  run_.range.start_h = last_whole_period_start(final_time(setup), range_length_h_);
}

void RunRecorder::record(const StepView& view) {
  RunOutcome& o = run_.outcome;
  o.final_time_h = view.time_h;
  coldest_.follow(view);
  frozen_.follow(view);
  if (twin_) {
    twin_->follow(view);
  }
  interfaces_.follow(view);
  const bool in_range = within_period(view.time_h, run_.range.start_h, range_length_h_);
  const bool kept = is_recorded(view.step, o.plan.stride, stepper_.setup().steps);
  // The trackers above have already seen this step, so thinning the record does not thin their
  // input.
  if (!kept && !in_range) {
    return;
  }
  StepRecord step = step_record(view, o.plan);
  if (in_range) {
    // Steps the stride skips still count towards the extremes.
    widen(run_.range.extremes, step);
  }
  if (!kept) {
    return;
  }
  // Fluxes are worked out for kept steps only, as the extremes do not use them.
  step.faces =
      face_fluxes(stepper_.cells(), stepper_.state(), view.T, view.time_h, o.plan.node_stride);
  o.recorded_rows += static_cast<long long>(step.rows.size());
  run_.steps.push_back(std::move(step));
}

void RunRecorder::finish() {
  RunOutcome& o = run_.outcome;
  o.difference = stepper_.difference();
  o.recorded_steps = static_cast<long long>(run_.steps.size());
  if (twin_) {
    o.settling = twin_->settling();
  }
  o.interfaces = interfaces_.swings();
  o.frost = coldest_.frost();
  o.periodic_frost_cm = periodic_frost_depth(stepper_.state(), stepper_.state().column.bottom_cm);
  o.interfaces_from_h = watch_from_h_;
  // For a dry run this stays empty, which the summary takes as latent heat left out.
  if (stepper_.holds_water()) {
    o.frozen =
        FrozenOutcome{frozen_.deepest_front_cm(), frozen_.deepest_front_h(), frozen_.frozen_hours(),
                      frozen_.ice_hours(),        stepper_.energy(),         start_front_cm_};
  }
}

RunRecord record_run(const SoilCase& c, const std::string& soil_label, double settle_C,
                     const std::vector<double>& series_cm) {
  CaseStepper stepper(c);
  RunRecorder recorder(stepper, c, soil_label, settle_C, series_cm);
  stepper.advance(stepper.setup().steps + 1,
                  [&recorder](const StepView& view) { recorder.record(view); });
  recorder.finish();
  // run() returns a reference, so without the move the whole record would be copied.
  return std::move(recorder.run());
}
