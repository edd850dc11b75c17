// A case run for the page, a slice at a time: the steps kept as soillab run
// keeps them (with the heat flux through the faces beside each profile), and,
// once the run is over, each written depth's daily wave fitted over the last
// period by compare's own fit, so that the page's readout is soillab
// compare's for the same case.
#pragma once

#include <string>
#include <vector>

#include "model/case_stepper.hpp"
#include "run_case/case_reader.hpp"
#include "run_case/run_record.hpp"
#include "run_case/run_report.hpp"
#include "studies/compare.hpp"

class PageRun {
 public:
  // A runnable case (resolved.runnable()) of options.
  PageRun(const RunOptions& options, const ResolvedCase& resolved);
  // The recorder holds on to the stepper: neither may move.
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;

  // Takes up to max_steps more steps; true once the run is over and its
  // waves fitted.
  bool advance(long long max_steps);
  bool done() const { return stepper_.done(); }

  const SoilCase& soil_case() const { return case_; }
  const CaseStepper& stepper() const { return stepper_; }
  const std::vector<StepRecord>& steps() const { return recorder_.run().steps; }
  const RunOutcome& outcome() const { return recorder_.run().outcome; }
  // The fitted waves ("" or why none could be fitted), once done.
  const std::vector<DepthWave>& waves() const { return waves_; }
  const std::string& wave_error() const { return wave_error_; }
  // A run that shows a whole year (a yearly wave over a year or more): each
  // written depth's yearly wave over the last year, as soillab compare
  // --period 8766 fits it ("" or why none could be fitted); else empty.
  bool shows_year() const { return shows_year_; }
  const std::vector<DepthWave>& yearly_waves() const { return yearly_waves_; }
  const std::string& yearly_error() const { return yearly_error_; }
  // Each kept step's frost: the deepest ice (nan: none, or a dry run) and
  // the 0 °C front (nan: no crossing), cm.
  struct Frost {
    double ice_front_cm = 0;
    double zero_front_cm = 0;
  };
  const std::vector<Frost>& frost() const { return frost_; }

  // soillab run's summary lines, case.json and profiles.csv for this run.
  std::string summary() const;
  std::string case_json_text() const;
  std::string profiles_csv_text() const;
  // profiles.csv's lines for kept steps first … first + count − 1, the
  // header too when first is 0: the file in parts, so that the page can make
  // a long run's megabytes between answering its user.
  std::string profiles_csv_part(std::size_t first, std::size_t count) const;

 private:
  RunOptions options_;
  SoilCase case_;
  CaseStepper stepper_;
  RunRecorder recorder_;
  ComparedRun compared_;
  std::vector<DepthWave> waves_;
  std::string wave_error_;
  bool shows_year_ = false;
  std::vector<DepthWave> yearly_waves_;
  std::string yearly_error_;
  std::vector<Frost> frost_;
};
