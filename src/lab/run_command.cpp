// soillab run: one case of the model, any soil, grid, weight and boundary
// treatment, with soilview's report.
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command_line/command_line.hpp"
#include "files/whole_file.hpp"
#include "lab/case_file.hpp"
#include "lab/commands.hpp"
#include "lab/run_options.hpp"
#include "lab/run_report.hpp"
#include "lab/study_output.hpp"
#include "model/profile.hpp"
#include "plotting/history_file.hpp"
#include "plotting/report.hpp"
#include "plotting/report_files.hpp"

namespace {

// gnuplot draws the largest report in a few seconds; this only stops a hang.
constexpr std::chrono::milliseconds gnuplot_timeout{120000};

std::string soil_label(const RunOptions& options, const SoilCase& c) {
  if (!options.soil.empty()) {
    std::string label = options.soil;
    if (options.capacity_given) {
      label += ", --capacity given";
    }
    if (options.conductivity_given) {
      label += ", --conductivity given";
    }
    return label;
  }
  const SoilCase standard;
  return c.capacity == standard.capacity && c.conductivity == standard.conductivity ? "reference"
                                                                                    : "custom";
}

// The steps kept for history.csv and the report, and what the summary tells.
struct RunRecord {
  RunOutcome outcome;
  std::vector<StepRecord> steps;
};

RunRecord run_and_record(const RunOptions& options, const SoilCase& lab_case,
                         const CaseSetup& setup) {
  RunRecord run;
  run.outcome.soil_label = soil_label(options, lab_case);
  run.outcome.node_stride = record_node_stride(setup.N);
  run.outcome.stride =
      record_stride(setup.steps, recorded_rows_per_step(setup.N, run.outcome.node_stride));
  const auto record = [&](const StepView& view) {
    run.outcome.final_time_h = view.time_h;
    const double frost = deepest_at_or_below(view.T, view.N, view.dz, 0.0);
    if (frost > run.outcome.frost_depth_cm || std::isnan(run.outcome.frost_depth_cm)) {
      if (!std::isnan(frost)) {
        run.outcome.frost_depth_cm = frost;
        run.outcome.frost_time_h = view.time_h;
      }
    }
    if (view.N >= 2 && is_recorded(view.step, run.outcome.stride, setup.steps)) {
      run.steps.push_back(step_record(view, run.outcome.node_stride));
      run.outcome.recorded_rows += static_cast<long long>(run.steps.back().rows.size());
    }
  };
  run.outcome.difference = run_case(lab_case, record);
  run.outcome.recorded_steps = static_cast<long long>(run.steps.size());
  return run;
}

// Writes the run's files; "" or one line naming the file that failed. With
// N = 1 the one interior node is the deepest, which soiltemp's file (and so
// history.csv) leaves out: the tables get their headers alone and nothing
// is drawn.
std::string write_run_files(const std::string& dir, const RunOptions& options,
                            const SoilCase& lab_case, const CaseSetup& setup,
                            const RunRecord& run) {
  const std::string title = case_title(lab_case, setup, run.outcome.soil_label);
  const std::pair<std::string, std::string> tables[] = {
      {"case.json", case_json(options, version_line("soillab"), setup, title)},
      {"profiles.csv", profiles_csv(run.steps)},
      {"history.csv", history_csv(run.steps)},
  };
  for (const auto& [name, text] : tables) {
    if (std::string error = write_whole_file(dir + "/" += name, text, 0666); !error.empty()) {
      return error;
    }
  }
  if (setup.N < 2) {
    return {};
  }
  const std::string brief = accuracy_brief(run.outcome.accuracy);
  ReportOptions report;
  report.case_line = brief.empty() ? title : title + "\nnot accurate: " + brief;
  return write_report_files(dir, run.steps, options.gif, gnuplot_timeout, report);
}

int run_run_command(const RunOptions& options) {
  const SoilCase lab_case = resolve_case(options);
  if (const CaseProblem problem = check_case(lab_case); !problem.empty()) {
    std::cerr << "soillab: " << problem_text(problem, option_of_field) << '\n';
    return 2;
  }
  std::string dir;
  if (!prepare_study(options.dir, dir)) {
    return 1;
  }
  const CaseSetup setup = case_setup(lab_case);
  RunRecord run = run_and_record(options, lab_case, setup);
  run.outcome.accuracy = accuracy_warnings(lab_case);
  if (!run.outcome.accuracy.empty()) {
    std::cerr << "soillab: warning: the numbers are not accurate ("
              << accuracy_brief(run.outcome.accuracy) << "); the summary says why\n";
  }
  // The files first: a run whose files cannot be written tells only that.
  if (const std::string error = write_run_files(dir, options, lab_case, setup, run);
      !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  std::cout << run_summary(lab_case, setup, run.outcome);
  std::vector<std::string> files = {"history.csv", "profiles.csv", "case.json"};
  if (setup.N < 2) {
    std::cout << "report: not drawn: there is no written node to draw\n";
  } else {
    files.insert(files.begin(), "report.png");
    files.push_back("report.gp");
    if (options.gif) {
      files.push_back("profile.gif");
    }
  }
  std::cout << files_line(dir, files);
  return 0;
}

// The options the command line gave itself, by name, --case left out: they
// override what a case file says.
std::vector<std::string> given_names(const CLI::App& command) {
  std::vector<std::string> names;
  for (const CLI::Option* option : command.get_options()) {
    const std::string name = option->get_name();
    if (option->count() > 0 && name != "--case" && name != "--help") {
      names.push_back(name.substr(2));
    }
  }
  return names;
}

// The case file's options under the command line's own.
int run_case_file(const CLI::App& command, RunOptions options) {
  const std::string path = options.case_file;
  if (const std::string error = read_case_file(path, given_names(command), options);
      !error.empty()) {
    std::cerr << "soillab: --case: " << error << '\n';
    return 2;
  }
  return run_run_command(options);
}

}  // namespace

LabCommand add_run_command(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  LabCommand command;
  command.command = app.add_subcommand(
      "run",
      "one run of any case, soiltemp's by default: report.png, history.csv, profiles.csv, "
      "case.json, report.gp");
  command.command->footer(
      "history.csv (nodes 1 to N-1, as soiltemp writes them) holds every step while that makes "
      "at most " +
      std::to_string(max_recorded_rows) +
      " rows; a longer run keeps one step in k, the smallest k that fits, and the last step, "
      "and says so. The report and profiles.csv are drawn from the same steps; case.json holds "
      "the options, for --case.");
  add_run_options(*command.command, *options);
  CLI::App* sub = command.command;
  command.run = [options, sub] {
    capture_given(*sub, *options);
    return options->case_file.empty() ? run_run_command(*options) : run_case_file(*sub, *options);
  };
  return command;
}
