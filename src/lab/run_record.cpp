/*
 * Builds a RunRecord by watching a case being stepped. record_run owns the stepper and a
 * RunRecorder, passes each StepView to record, then calls finish, which adds the results known
 * only once stepping has ended. Frost depth, the settling twin and the interface watch follow
 * every view, while full rows are kept only for the steps that the stride selects.
 */
#include "lab/run_record.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "model/profile.hpp"
#include "model/profile_flux.hpp"

namespace {

// Where the last daily period of the run starts (h), or 0 for a shorter run.
double last_period_start(const SoilCase& c, const CaseSetup& setup) {
  // With a 24-hour period, a 72-hour run gives 48; a 12-hour run would give -12 and is clamped to
  // 0.
  return std::max(0.0, setup.tend - 2 * std::numbers::pi / case_surface(c).omega);
}

}  // namespace

// interfaces_ is initialised from watch_from_h_, so watch_from_h_ must stay declared before it in
// the class.
RunRecorder::RunRecorder(const CaseStepper& stepper, const SoilCase& c, std::string soil_label,
                         double settle_C)
    : stepper_(stepper),
      watch_from_h_(last_period_start(c, stepper.setup())),
      interfaces_(stepper.state(), stepper.setup().N, c.dz, watch_from_h_) {
  const CaseSetup& setup = stepper.setup();
  RunOutcome& o = run_.outcome;
  o.soil_label = std::move(soil_label);
  o.accuracy = accuracy_warnings(c);
  o.node_stride = record_node_stride(setup.N);
  // Needs node_stride from the line above, since thinning the nodes changes how many rows each
  // recorded step costs.
  o.stride = record_stride(setup.steps, recorded_rows_per_step(setup.N, o.node_stride));
  // A periodic start gets no twin, so twin_ stays null and the later uses test it.
  if (c.start != StartKind::periodic) {
    twin_ = std::make_unique<SettlingTwin>(c, settle_C);
  }
}

void RunRecorder::record(const StepView& view) {
  RunOutcome& o = run_.outcome;
  o.final_time_h = view.time_h;
  const double frost = deepest_at_or_below(view.T, view.N, view.dz, 0.0);
  // NaN stands for no frost. The first frost needs its own test because comparing with NaN is
  // false; the strict > keeps the earliest time at which the greatest depth was reached.
  if (!std::isnan(frost) && (std::isnan(o.frost_depth_cm) || frost > o.frost_depth_cm)) {
    o.frost_depth_cm = frost;
    o.frost_time_h = view.time_h;
  }
  if (twin_) {
    twin_->follow(view);
  }
  interfaces_.follow(view);
  // Leaves only after the followers have run, so skipped steps still count towards frost, settling
  // and swings.
  if (!is_recorded(view.step, o.stride, stepper_.setup().steps)) {
    return;
  }
  StepRecord step = step_record(view, o.node_stride);
  step.faces = face_fluxes(stepper_.cells(), stepper_.state(), view.T, view.time_h, o.node_stride);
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
  o.interfaces_from_h = watch_from_h_;
}

RunRecord record_run(const SoilCase& c, const std::string& soil_label, double settle_C) {
  CaseStepper stepper(c);
  RunRecorder recorder(stepper, c, soil_label, settle_C);
  stepper.advance(stepper.setup().steps + 1,
                  [&recorder](const StepView& view) { recorder.record(view); });
  // Must come after advance, because the difference and the settling are read in their final
  // state.
  recorder.finish();
  return std::move(recorder.run());
}
