#include "page/page_run.hpp"

#include <algorithm>
#include <cmath>

#include "command_line/command_line.hpp"
#include "lab/case_file.hpp"
#include "model/accuracy.hpp"
#include "model/profile.hpp"
#include "model/profile_flux.hpp"

PageRun::PageRun(const PageCase& page)
    : options_(page.options), case_(page_soil_case(page)), stepper_(case_) {
  const CaseSetup& s = stepper_.setup();
  outcome_.soil_label = page_soil_label(options_, case_);
  outcome_.accuracy = accuracy_warnings(case_);
  outcome_.node_stride = record_node_stride(s.N);
  outcome_.stride = record_stride(s.steps, recorded_rows_per_step(s.N, outcome_.node_stride));
  compared_.dir = "page";
  compared_.name = case_title(case_, s, outcome_.soil_label);
  compared_.omega = case_surface(case_).omega;
  compared_.annual_peak_h = case_surface(case_).annual_peak_h;
}

// What soillab run keeps of a step, and the flux beside it.
void PageRun::record(const StepView& view) {
  const CaseSetup& s = stepper_.setup();
  outcome_.final_time_h = view.time_h;
  // The deepest 0 °C, as soillab run follows it.
  const double frost = deepest_at_or_below(view.T, view.N, view.dz, 0.0);
  if ((frost > outcome_.frost_depth_cm || std::isnan(outcome_.frost_depth_cm)) &&
      !std::isnan(frost)) {
    outcome_.frost_depth_cm = frost;
    outcome_.frost_time_h = view.time_h;
  }
  if (view.N < 2 || !is_recorded(view.step, outcome_.stride, s.steps)) {
    return;
  }
  compared_.steps.push_back(step_record(view, outcome_.node_stride));
  outcome_.recorded_rows += static_cast<long long>(compared_.steps.back().rows.size());
  const std::vector<double> flux = profile_flux(stepper_.cells(), view.T);
  FluxRecord kept;
  for (int i = 0; i <= view.N; i += outcome_.node_stride) {
    const double z = i * view.dz;
    const PeriodicState& state = stepper_.state();
    kept.numerical.push_back(flux[static_cast<std::size_t>(i)]);
    kept.exact.push_back(periodic_flux(state, z, view.time_h, layer_at(state.column, z)));
  }
  fluxes_.push_back(std::move(kept));
}

bool PageRun::advance(long long max_steps) {
  if (stepper_.done()) {
    return true;
  }
  const bool over = stepper_.advance(max_steps, [this](const StepView& view) { record(view); });
  if (over) {
    outcome_.difference = stepper_.difference();
    outcome_.recorded_steps = static_cast<long long>(compared_.steps.size());
    if (compared_.steps.empty()) {
      wave_error_ = "no written node: the one interior node is the deepest";
    } else {
      wave_error_ = fit_depth_waves(compared_, waves_);
      // The page has no history.csv to name: the reason alone.
      if (const std::size_t colon = wave_error_.find(": "); colon != std::string::npos) {
        wave_error_.erase(0, colon + 2);
      }
    }
  }
  return over;
}

std::string PageRun::summary() const {
  return run_summary(case_, stepper_.setup(), outcome_);
}

std::string PageRun::case_json_text() const {
  return case_json(options_, version_line("soillab"), stepper_.setup(), compared_.name);
}

std::string PageRun::profiles_csv_text() const {
  return profiles_csv(compared_.steps);
}

std::string PageRun::profiles_csv_part(std::size_t first, std::size_t count) const {
  const std::vector<StepRecord>& all = compared_.steps;
  first = std::min(first, all.size());
  const std::vector<StepRecord> part(
      all.begin() + static_cast<std::ptrdiff_t>(first),
      all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), first + count)));
  std::string text = profiles_csv(part);
  if (first > 0) {
    text.erase(0, text.find('\n') + 1);  // the header comes with the first part only
  }
  return text;
}
