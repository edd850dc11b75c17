// soillab compare DIR DIR...: runs side by side, each at its own depths.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "command_line/checks.hpp"
#include "lab/commands.hpp"
#include "lab/compare_output.hpp"
#include "lab/run_arguments.hpp"
#include "lab/study_output.hpp"
#include "model/waves.hpp"
#include "plotting/report_files.hpp"
#include "text/numbers.hpp"

namespace {

struct CompareOptions {
  double period_h = 0;            // --period: the wave fitted, 0 for each run's own
  std::vector<std::string> dirs;  // the runs
  std::string depths;             // --depths A,B; "" for two every run has
  std::string dir;                // --dir
};

// Every run read and fitted, and the depths to draw; "" or the one line
// that says what is wrong, before anything is written.
std::string load_runs(const CompareOptions& o, std::vector<ComparedRun>& runs,
                      std::vector<std::vector<DepthWave>>& waves, std::vector<double>& depths) {
  // One run that cannot be read or fitted ends the whole command with its error, even when the
  // others are good, so a comparison never leaves out a run the user named.
  for (const std::string& dir : o.dirs) {
    ComparedRun run;
    std::vector<DepthWave> fitted;
    if (std::string error = read_compared_run(dir, run); !error.empty()) {
      return error;
    }
    // Has to come after read_compared_run, which sets run.omega, and before the fit, which uses
    // it. Only omega changes: surface_omega, copied from it during the read, keeps the run's own
    // value. With --period 8766 a run of 48 h is then shorter than one period, and the fit below
    // refuses it.
    if (o.period_h > 0) {
      run.omega = angular_frequency(o.period_h);
    }
    if (std::string error = fit_depth_waves(run, fitted); !error.empty()) {
      return error;
    }
    // Pushed as a pair, after both steps succeeded: the CSV, the script and the summary match
    // runs[k] with waves[k] by index alone.
    runs.push_back(std::move(run));
    waves.push_back(std::move(fitted));
  }
  depths = o.depths.empty() ? shared_depths(runs) : read_number_list(o.depths);
  // Counted after parsing, so 3,11,20 is refused as 3 depths. A single depth passes, and
  // compare_script gives it the whole top row.
  if (depths.size() > 2) {
    return "--depths: " + std::to_string(depths.size()) + " depths given; give two, as A,B";
  }
  return {};
}

// Each run's top wave, as the console tells it.
std::string compare_summary(const std::vector<ComparedRun>& runs,
                            const std::vector<std::vector<DepthWave>>& waves) {
  std::string text;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    // front() needs a non-empty list: each run that reaches this point must have at least one
    // fitted depth.
    const DepthWave& top = waves[k].front();
    // read_compared_run sets name to the directory before it looks at case.json, so equal strings
    // mean that no case name was read.
    text += runs[k].dir + ": " +
            (runs[k].name == runs[k].dir ? std::string("soiltemp's case") : runs[k].name) +
            "\n  at " + short_number(top.depth_cm) + " cm: ± " + short_number(top.amplitude_C, 3) +
            " °C, lag " + short_number(top.lag_h, 3) + " h, mean " + short_number(top.mean_C, 4) +
            " °C\n";
  }
  return text;
}

// What compare read and how: every run's history.csv and case.json (where
// it has one), the period and the depths drawn.
void record_compare(RunRecordInputs& record, const CompareOptions& o,
                    const std::vector<double>& depths) {
  for (const std::string& dir : o.dirs) {
    record.inputs.push_back(dir + "/history.csv");
    if (std::filesystem::exists(dir + "/case.json")) record.inputs.push_back(dir + "/case.json");
  }
  record.settings["runs"] = o.dirs;
  // Both branches are wrapped because a number and a string literal have no common type for the
  // conditional operator.
  record.settings["period_h"] = o.period_h > 0 ? nlohmann::ordered_json(o.period_h)
                                               : nlohmann::ordered_json("each run's own");
  // The depths really drawn, as load_runs settled them, not the option's text, which may be empty.
  record.settings["depths_cm"] = depths;
}

int run_compare(const CompareOptions& o) {
  RunRecordInputs record = start_run_record();
  std::vector<ComparedRun> runs;
  std::vector<std::vector<DepthWave>> waves;
  std::vector<double> depths;
  // Runs before prepare_study so that bad input returns 2 with nothing written; failures from
  // there on return 1.
  if (const std::string error = load_runs(o, runs, waves, depths); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 2;
  }
  std::string dir;
  if (!prepare_study(o.dir, dir)) {
    return 1;
  }
  // The picture's name appears twice, as the script's output and as the study's file, and the two
  // must stay the same.
  const StudyFiles files{"compare.csv", compare_csv(runs, waves), "compare.gp",
                         compare_script(runs, waves, depths, "compare.png"), "compare.png"};
  if (!write_study(dir, files)) {
    return 1;
  }
  record_compare(record, o, depths);
  record.summary = compare_summary(runs, waves);
  std::cout << record.summary;
  return finish_study(dir, record, study_file_names(files)) ? 0 : 1;
}

}  // namespace

LabCommand add_compare_command(CLI::App& app) {
  // Parsing fills these fields after this function has returned, as CLI11 keeps references to
  // them. The copy of the pointer held by command.run keeps them alive until then.
  auto options = std::make_shared<CompareOptions>();
  LabCommand command;
  command.command = app.add_subcommand(
      "compare",
      "runs side by side (directories of soillab run or soilview): compare.png, compare.csv");
  command.command->footer(
      "Each run's daily wave is fitted at each of its written depths over its last full "
      "period (mean, trend, sine and cosine by least squares): compare.csv holds its "
      "amplitude, lag behind the surface and mean. Runs on different grids are compared at "
      "their own depths.");
  command.command->add_option("dirs", options->dirs, "run directories")
      ->type_name("DIR")
      ->required()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  // Zero is refused here, which leaves the default 0 free to mean that no period was given.
  command.command
      ->add_option("--period", options->period_h,
                   "period (h) of the wave fitted over each run's last period, e.g. 8766 for the "
                   "yearly wave [default: each run's own surface period]")
      ->type_name("H")
      ->check(number_above_zero());
  command.command
      ->add_option("--depths", options->depths,
                   "the two depths (cm) drawn against time, e.g. 3,11; a run without a node "
                   "there is drawn at its nearest [default: the ones every run has nearest 5 and "
                   "15 cm]")
      ->type_name("A,B")
      ->check(number_list_from_to(0, 1e6));
  add_dir_option(*command.command, options->dir);
  command.run = [options] { return run_compare(*options); };
  return command;
}
