// What soillab run (and the page) keep of a case's run as it steps: the
// recorded steps with their face fluxes, the deepest frost, and, for a
// start that is not the periodic state, how long it took to be forgotten.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/case_stepper.hpp"
#include "model/interface_flux.hpp"
#include "model/profile.hpp"
#include "model/settling.hpp"
#include "run_case/run_report.hpp"

// The period whose last whole cycle the report shows: the surface's daily
// wave, or the year once a yearly wave has run a whole one (h).
double report_period_h(const SoilCase& c, const CaseSetup& setup);

// The depths of the report's time panel (cm): those given, else, for a run
// that shows a whole year, the top node and a half, one and two yearly
// damping depths (those in the column), where the yearly wave is still
// seen; else 1, 5, 9 and 15 cm, across the daily wave's reach.
std::vector<double> series_depths_cm(const SoilCase& c, const CaseSetup& setup,
                                     const std::vector<double>& given);

// The lowest and the highest of every written depth over every step of the
// run's last whole report period, as the report's range takes them.
struct PeriodRange {
  double start_h = 0;
  std::vector<StepRecord> extremes;  // {lowest, highest}; empty before a step in it
};

// A run's steps for history.csv, profiles.csv, flux.csv and the report, and
// what the summary tells.
struct RunRecord {
  RunOutcome outcome;
  std::vector<StepRecord> steps;
  PeriodRange range;
};

class RunRecorder {
 public:
  // Records stepper's run, every recorded step at the series' depths;
  // settle_C is the tolerance of the settling measure, taken only when the
  // case starts uniform. stepper must outlive the recorder.
  RunRecorder(const CaseStepper& stepper, const SoilCase& c, std::string soil_label,
              double settle_C, const std::vector<double>& series_cm = {});
  RunRecorder(const RunRecorder&) = delete;
  RunRecorder& operator=(const RunRecorder&) = delete;

  // After each of the stepper's steps.
  void record(const StepView& view);
  // After the last: the run's largest differences into the outcome.
  void finish();

  const RunRecord& run() const { return run_; }
  RunRecord& run() { return run_; }

 private:
  const CaseStepper& stepper_;
  RunRecord run_;
  std::unique_ptr<SettlingTwin> twin_;
  double watch_from_h_;    // where the last daily period starts
  double range_length_h_;  // the report's period
  InterfaceWatch interfaces_;
  ColdestTracker coldest_;
  FrozenGroundTracker frozen_;
  double start_front_cm_;  // the start's deepest ice
};

// Runs a checked case to its end, recording it.
RunRecord record_run(const SoilCase& c, const std::string& soil_label, double settle_C,
                     const std::vector<double>& series_cm = {});
