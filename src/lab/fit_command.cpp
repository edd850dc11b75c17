// soillab fit: the soil's diffusivity from a measured record, by the
// amplitude, phase and amplitude-phase formulas and by fitting the column
// model, window by window, with the model's error beside plain interpolation.
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "field/site.hpp"
#include "field/times.hpp"
#include "fit/fit_tables.hpp"
#include "lab/commands.hpp"
#include "lab/fit_station.hpp"
#include "lab/run_arguments.hpp"
#include "lab/study_output.hpp"

namespace {

// The fit's settings as resolved: the record read, its clock, the period
// and sensors chosen, the column's top and bottom (where the daily wave
// reaches, unless --bottom), and every method's setting with its default
// filled in.
nlohmann::ordered_json fit_settings(const FitOptions& o, const CheckedInput& input,
                                    const FieldFit& fit) {
  const Record& r = input.main.record;
  // ordered_json keeps insertion order, so the settings appear in the record in the order of these
  // statements.
  nlohmann::ordered_json s;
  s["layout"] = r.layout;
  s["station"] = station_name(r);
  s["clock"] = r.clock.empty() ? "not stated" : r.clock;
  // front() and back() need a period with at least one sample. The end is recorded as the last
  // sample's time because the --to bound itself is excluded.
  s["from"] = record_time(r.times_h.front(), r.dated, r.utc_offset_min);
  s["to_last_sample"] = record_time(r.times_h.back(), r.dated, r.utc_offset_min);
  for (const Sensor& sensor : r.sensors) {
    s["sensors"].push_back({{"name", sensor.name}, {"depth_cm", sensor.depth_cm}});
  }
  s["top_cm"] = r.sensors[input.main.top].depth_cm;
  // The fit may settle on a bottom other than the one chosen with the period, so its own value is
  // recorded. When the fit holds no data there is none, and the chosen sensor's depth stands in.
  s["bottom_cm"] =
      fit.fit.data.times_h.empty() ? r.sensors[input.main.bottom].depth_cm : fit.fit.data.bottom_cm;
  s["bottom_given"] = o.request.bottom_given;
  s["window"] = o.window;
  s["period_h"] = o.request.settings.period_h;
  s["theta"] = o.request.settings.theta;
  s["spin_up_h"] = o.request.settings.spin_up_h;
  s["max_gap_h"] = o.request.max_gap_h;
  s["advection"] = o.request.settings.advection;
  // Capacity, water, pair and the test bounds get a key only when set, so a missing key means the
  // option played no part. --water 0 leaves no key either.
  if (o.request.capacity) s["capacity_J_cm3K"] = *o.request.capacity;
  if (o.water > 0) s["water"] = o.water;
  s["qc"] = o.qc;
  s["frozen_below_C"] = o.request.frozen_below_C;
  s["frozen"] = o.frozen;
  if (!o.pair.empty()) s["pair"] = o.pair;
  s["picture"] = o.picture;
  if (!o.test_from.empty() || !o.test_to.empty()) {
    s["test_from"] = o.test_from;
    s["test_to"] = o.test_to;
  }
  return s;
}

// Exit status 2 means the options or the record were refused, 1 that the output could not be
// written, 0 success.
int run_fit(FitOptions& options, const CLI::App& command) {
  RunRecordInputs record = start_run_record();
  CheckedInput input;
  try {
    // Must come before check_input, which reads the record and picks the period by the options
    // settled here. check_input in turn fills options.request.suspect, which fit_field and the
    // quality table use.
    settle_fit_options(options, command);
    input = check_input(options, options.files, options.request);
  } catch (const InputError& error) {
    std::cerr << "soillab: " << error.what() << '\n';
    return 2;
  }
  // The fit runs before the directory is prepared, so refused input ends the command without
  // touching the disk.
  const FieldFit fit = fit_field(input.main, input.test, options.request);
  std::string dir;
  if (!prepare_study(options.dir, dir)) {
    return 1;
  }
  record.summary = record_summary(input.main, fit) +
                   checks_summary(input.qc, input.findings, fit, options.request) +
                   fit_summary(fit, options.request);
  // Printed before the files are written: a failed write still leaves the results on the console.
  std::cout << record.summary;
  // One list serves both the writing and the file names in the run record, which keeps the two in
  // agreement.
  const std::vector<std::string> pictures = picture_names(options.picture);
  if (const std::string error = write_fit_files(dir, fit, options.request, input, pictures);
      !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  record.settings = fit_settings(options, input, fit);
  record.inputs = options.files;
  return finish_study(dir, record, fit_file_names(pictures)) ? 0 : 1;
}

}  // namespace

LabCommand add_fit_command(CLI::App& app) {
  // Shared with the closure below, because parsing fills the fields after this function has
  // returned.
  auto options = std::make_shared<FitOptions>();
  LabCommand command;
  command.command = app.add_subcommand(
      "fit", "the soil's diffusivity from measured temperatures, by every method side by side");
  command.command->footer(
      "Layouts: wide CSV (a column per sensor, its depth in its name: T5cm, T_0.5m), tidy CSV "
      "(time, depth, temperature: soillab run's history.csv), TOA5 datalogger files, one-series "
      "logger exports (a title line, the depth in the label or the file name, one file per "
      "sensor, merged by time), USCRN hourly02; cells separated by ',', ';' or tabs, decimal "
      "commas where cells are not separated by commas. Times: 2016-06-01 13:00, "
      "2016-06-01T13:00:00+02:00, 01.06.2016 13:00 (day first), 6/1/2016 1:00 PM (slashed: in "
      "the order the file shows, else --date-format), or hours. Missing: empty, NA, NaN, -9999, "
      "-99 and --missing.\nWrites estimates.csv (each estimate with its 95 % interval and flags: "
      "low-signal, at-bound, short-window, not-converged, frozen, implausible, suspect-data), "
      "harmonics.csv, qc.csv, rmse.csv, series.csv, fit.png (--picture: svg, pdf) and run.json, "
      "the run's record, into the run directory.");
  command.command
      ->add_option("FILE", options->files, "the record: one or more files (USCRN: one per year)")
      ->required()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("FILE...");
  add_fit_options(*command.command, *options);
  add_dir_option(*command.command, options->dir);
  // The closure needs the subcommand to ask, by count(), which options were really given. It holds
  // a plain pointer; the parent app owns the subcommand and must outlive the run.
  CLI::App* sub = command.command;
  command.run = [options, sub] { return run_fit(*options, *sub); };
  return command;
}
