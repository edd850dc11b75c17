// soillab run: one case of the model, any soil, grid, weight and boundary
// treatment, with soilview's report.
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "command_line/checks.hpp"
#include "command_line/command_line.hpp"
#include "files/whole_file.hpp"
#include "lab/case_file.hpp"
#include "lab/commands.hpp"
#include "lab/run_options.hpp"
#include "lab/run_record.hpp"
#include "lab/run_report.hpp"
#include "lab/study_output.hpp"
#include "model/accuracy.hpp"
#include "plotting/report.hpp"
#include "plotting/report_files.hpp"
#include "text/numbers.hpp"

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

// What the report is told beyond the steps: the case, the period whose
// last cycle it shows (the year when a yearly wave has run a whole one), the
// time panel's depths and the faces between layers as the grid places them.
ReportOptions report_options(const RunOptions& options, const SoilCase& c, const CaseSetup& setup,
                             const std::string& title, const RunRecord& run) {
  const RunOutcome& outcome = run.outcome;
  ReportOptions report;
  const std::string brief = accuracy_brief(outcome.accuracy);
  report.case_line = brief.empty() ? title : title + "\nnot accurate: " + brief;
  report.period_h = report_period_h(c, setup);
  if (!options.depths.empty()) {
    report.depths_cm = read_number_list(options.depths);
  }
  for (const SoilLayer& layer : c.layers) {
    report.interfaces_cm.push_back(modelled_layer_top(layer.top_cm, c.dz));
  }
  report.range_start_h = run.range.start_h;
  report.range = run.range.extremes;
  return report;
}

// Writes the run's files; "" or one line naming the file that failed.
std::string write_run_files(const std::string& dir, const RunOptions& options,
                            const SoilCase& lab_case, const CaseSetup& setup,
                            const RunRecord& run) {
  const std::string title = case_title(lab_case, setup, run.outcome.soil_label);
  const std::pair<std::string, std::string> tables[] = {
      {"case.json", case_json(options, version_line("soillab"), setup, title)},
      {"profiles.csv", profiles_csv(run.steps)},
      {"flux.csv", flux_csv(run.steps)},
  };
  for (const auto& [name, text] : tables) {
    if (std::string error = write_whole_file(dir + "/" += name, text, 0666); !error.empty()) {
      return error;
    }
  }
  // history.csv with the report, which writes it before it draws.
  return write_report_files(dir, run.steps, options.gif, gnuplot_timeout,
                            report_options(options, lab_case, setup, title, run));
}

// A time-panel depth below the grid's column, or --settle for a start that
// has nothing to settle, is refused rather than quietly changed or ignored:
// "" or the reason.
std::string check_report_options(const RunOptions& options, const SoilCase& c) {
  const double bottom_cm = case_column(c).bottom_cm;
  for (const double depth :
       options.depths.empty() ? std::vector<double>{} : read_number_list(options.depths)) {
    if (depth > bottom_cm) {
      return "--depths: " + short_number(depth) + " cm is below the column's " +
             short_number(bottom_cm) + " cm";
    }
  }
  if (c.start == StartKind::periodic &&
      *read_finite_number(options.settle) != *read_finite_number(RunOptions{}.settle)) {
    return "--settle: the start is the periodic state itself (--initial closed-form): there is "
           "nothing to settle; give --initial a temperature";
  }
  return {};
}

int run_run_command(const RunOptions& options) {
  const SoilCase lab_case = resolve_case(options);
  if (const CaseProblem problem = check_case(lab_case); !problem.empty()) {
    std::cerr << "soillab: " << problem_text(problem, option_of_field) << '\n';
    return 2;
  }
  if (const std::string problem = check_report_options(options, lab_case); !problem.empty()) {
    std::cerr << "soillab: " << problem << '\n';
    return 2;
  }
  std::string dir;
  if (!prepare_study(options.dir, dir)) {
    return 1;
  }
  const CaseSetup setup = case_setup(lab_case);
  const RunRecord run =
      record_run(lab_case, soil_label(options, lab_case), *read_finite_number(options.settle));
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
  std::vector<std::string> files = {"report.png", "history.csv", "profiles.csv",
                                    "flux.csv",   "case.json",   "report.gp"};
  if (options.gif) {
    files.push_back("profile.gif");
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
      "flux.csv, case.json, report.gp");
  command.command->footer(
      "history.csv (every node, 1 to N, in soiltemp's columns) holds every step while that makes "
      "at most " +
      std::to_string(max_recorded_rows) +
      " rows; a longer run keeps one step in k, the smallest k that fits, and the last step, "
      "and says so. The report, profiles.csv (with the surface and the bottom face) and "
      "flux.csv (W/m², downward positive, at every kept node's face and the bottom's) are drawn "
      "from the same steps; "
      "case.json holds the options, for --case.");
  add_run_options(*command.command, *options);
  CLI::App* sub = command.command;
  command.run = [options, sub] {
    capture_given(*sub, *options);
    return options->case_file.empty() ? run_run_command(*options) : run_case_file(*sub, *options);
  };
  return command;
}
