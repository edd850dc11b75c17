/*
 * Steps a case in slices and keeps what the page reads of it: the recorded steps, a frost entry
 * beside them, and the waves fitted at the end. Step views pass from the stepper to the recorder,
 * and the call that ends the run hands the recorded steps to the fits. Until then the waves, their
 * errors and the yearly flag keep their initial values.
 */
#include "page/page_run.hpp"

#include <algorithm>
#include <cmath>

#include "command_line/command_line.hpp"
#include "model/frozen_ground.hpp"
#include "model/waves.hpp"
#include "run_case/case_file.hpp"
#include "text/numbers.hpp"

PageRun::PageRun(const RunOptions& options, const ResolvedCase& resolved)
    : options_(options),
      case_(resolved.lab_case),
      stepper_(case_),
      recorder_(stepper_, case_, resolved.soil_label, resolved.settle_C,
                series_depths_cm(case_, stepper_.setup(), resolved.depths_cm)) {
  const CaseSetup& s = stepper_.setup();
  compared_.dir = "page";
  compared_.name = case_title(case_, s, recorder_.run().outcome.soil_label);
  compared_.omega = case_surface(case_).omega;
  compared_.surface_omega = compared_.omega;
  compared_.annual_peak_h = case_surface(case_).annual_peak_h;
}

bool PageRun::advance(long long max_steps) {
  // A call after the end returns here, so the recorder is finished and the waves are fitted only
  // once.
  if (stepper_.done()) {
    return true;
  }
  const bool over = stepper_.advance(max_steps, [this](const StepView& view) {
    recorder_.record(view);
    // The record grows only when the recorder keeps a view, so this test gives frost_[k] the same
    // step as steps()[k].
    if (recorder_.run().steps.size() > frost_.size()) {
      frost_.push_back({view.ice_front_cm, zero_front_depth(view)});
    }
  });
  if (over) {
    recorder_.finish();
    compared_.steps = recorder_.run().steps;
    wave_error_ = fit_depth_waves(compared_, waves_);
    // A long run's daily fit alone says nothing of the year it shows (its
    // deep nodes hold no daily wave at all): the yearly one beside it.
    shows_year_ = report_period_h(case_, stepper_.setup()) == hours_per_year;
    if (shows_year_) {
      // A copy, so that compared_ keeps the case's own omega; surface_omega stays the same in both
      // fits.
      ComparedRun yearly = compared_;
      yearly.omega = angular_frequency(hours_per_year);
      yearly_error_ = fit_depth_waves(yearly, yearly_waves_);
    }
    // The page has no history.csv to name: the reason alone.
    for (std::string* error : {&wave_error_, &yearly_error_}) {
      // Cuts through the first ": " only, so "a: b: c" becomes "b: c"; an empty error stays empty.
      if (const std::size_t colon = error->find(": "); colon != std::string::npos) {
        error->erase(0, colon + 2);
      }
    }
  }
  return over;
}

std::string PageRun::summary() const {
  return run_summary(case_, stepper_.setup(), outcome());
}

std::string PageRun::case_json_text() const {
  return case_json(options_, version_line("soillab"), stepper_.setup(), compared_.name);
}

std::string PageRun::profiles_csv_text() const {
  return profiles_csv(steps());
}

std::string PageRun::profiles_csv_part(std::size_t first, std::size_t count) const {
  const std::vector<StepRecord>& all = steps();
  // A first past the end gives an empty range. With 10 steps, first 8 and count 5, the part holds
  // steps 8 and 9.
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
