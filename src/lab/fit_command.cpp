// soillab fit: the soil's diffusivity from a measured record, by the
// amplitude, phase and amplitude-phase formulas and by fitting the column
// model, window by window, with the model's error beside plain interpolation.
#include <iostream>
#include <memory>

#include "fit/fit_tables.hpp"
#include "lab/commands.hpp"
#include "lab/fit_station.hpp"
#include "lab/run_arguments.hpp"
#include "lab/study_output.hpp"

namespace {

int run_fit(FitOptions& options, const CLI::App& command) {
  CheckedInput input;
  try {
    settle_fit_options(options, command);
    input = check_input(options, options.files, options.request);
  } catch (const InputError& error) {
    std::cerr << "soillab: " << error.what() << '\n';
    return 2;
  }
  const FieldFit fit = fit_field(input.main, input.test, options.request);
  std::string dir;
  if (!prepare_study(options.dir, dir)) {
    return 1;
  }
  std::cout << record_summary(input.main, fit)
            << checks_summary(input.qc, input.findings, fit, options.request)
            << fit_summary(fit, options.request);
  if (const std::string error = write_fit_files(dir, fit, options.request, input); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  std::cout << files_line(dir, fit_file_names());
  return 0;
}

}  // namespace

LabCommand add_fit_command(CLI::App& app) {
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
      "harmonics.csv, qc.csv, rmse.csv, series.csv and fit.png into the run directory.");
  command.command
      ->add_option("FILE", options->files, "the record: one or more files (USCRN: one per year)")
      ->required()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("FILE...");
  add_fit_options(*command.command, *options);
  add_dir_option(*command.command, options->dir);
  CLI::App* sub = command.command;
  command.run = [options, sub] { return run_fit(*options, *sub); };
  return command;
}
