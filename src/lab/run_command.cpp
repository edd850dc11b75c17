// soillab run: one case of the model, any soil, grid, weight and boundary
// treatment, with soilview's report.
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>
#include "command_line/checks.hpp"
#include "command_line/command_line.hpp"
#include "files/whole_file.hpp"
#include "lab/commands.hpp"
#include "lab/run_arguments.hpp"
#include "lab/study_output.hpp"
#include "model/accuracy.hpp"
#include "model/grid.hpp"
#include "plotting/report.hpp"
#include "plotting/report_files.hpp"
#include "run_case/case_file.hpp"
#include "run_case/case_reader.hpp"
#include "run_case/run_record.hpp"
#include "run_case/run_report.hpp"
#include "text/numbers.hpp"

namespace {

// gnuplot draws the largest report in a few seconds; this only stops a hang.
constexpr std::chrono::milliseconds gnuplot_timeout{120000};

// What the report is told beyond the steps: the case, the period whose
// last cycle it shows (the year when a yearly wave has run a whole one), the
// time panel's depths and the faces between layers as the grid places them.
ReportOptions report_options(const ResolvedCase& resolved, const CaseSetup& setup,
                             const std::string& title, const RunRecord& run) {
  const SoilCase& c = resolved.lab_case;
  const RunOutcome& outcome = run.outcome;
  ReportOptions report;
  const std::string brief = accuracy_brief(outcome.accuracy);
  report.case_line = brief.empty() ? title : title + "\nnot accurate: " + brief;
  report.period_h = report_period_h(c, setup);
  report.depths_cm = series_depths_cm(c, setup, resolved.depths_cm);
  for (const SoilLayer& layer : c.layers) {
    report.interfaces_cm.push_back(layer_face(layer.top_cm, c.dz));
  }
  report.range_start_h = run.range.start_h;
  report.range = run.range.extremes;
  return report;
}

// Writes the run's files; "" or one line naming the file that failed.
std::string write_run_files(const std::string& dir, const RunOptions& options,
                            const ResolvedCase& resolved, const CaseSetup& setup,
                            const RunRecord& run) {
  const std::string title = case_title(resolved.lab_case, setup, run.outcome.soil_label);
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
                            report_options(resolved, setup, title, run));
}

// The case as case.json holds it (the options given and the grid, steps and
// title they make) and the case file read, if any.
void record_case(RunRecordInputs& record, const RunOptions& options, const CaseSetup& setup,
                 const std::string& title) {
  record.settings =
      nlohmann::ordered_json::parse(case_json(options, version_line("soillab"), setup, title));
  if (!options.case_file.empty()) record.inputs.push_back(options.case_file);
}

int run_run_command(const RunOptions& options) {
  RunRecordInputs record = start_run_record();
  const ResolvedCase resolved = resolve_run_case(options);
  if (!resolved.runnable()) {
    std::cerr << "soillab: " << resolved.problem << '\n';
    return 2;
  }
  const SoilCase& lab_case = resolved.lab_case;
  std::string dir;
  if (!prepare_study(options.dir, dir)) {
    return 1;
  }
  const CaseSetup setup = case_setup(lab_case);
  const RunRecord run = record_run(lab_case, resolved.soil_label, resolved.settle_C,
                                   series_depths_cm(lab_case, setup, resolved.depths_cm));
  if (!run.outcome.accuracy.empty()) {
    std::cerr << "soillab: warning: the numbers are not accurate ("
              << accuracy_brief(run.outcome.accuracy) << "); the summary says why\n";
  }
  // The files first: a run whose files cannot be written tells only that.
  if (const std::string error = write_run_files(dir, options, resolved, setup, run);
      !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  record_case(record, options, setup, case_title(lab_case, setup, run.outcome.soil_label));
  record.summary = run_summary(lab_case, setup, run.outcome) + history_summary(setup, run.outcome);
  std::cout << record.summary;
  std::vector<std::string> files = {"report.png", "history.csv", "profiles.csv",
                                    "flux.csv",   "case.json",   "report.gp"};
  if (options.gif) {
    files.push_back("profile.gif");
  }
  return finish_study(dir, record, files) ? 0 : 1;
}

// The case of the command line's options, over a case file's when --case
// names one; refusals as the command line's own.
int run_given_case(const CLI::App& command) {
  CaseReader reader = read_run_arguments(command);
  if (!reader.refusals().empty()) {
    std::cerr << "soillab: " << reader.refusals().front().message << '\n';
    return 2;
  }
  if (const std::string path = reader.options().case_file; !path.empty()) {
    if (const std::string error = read_case_file(path, reader); !error.empty()) {
      std::cerr << "soillab: --case: " << error << '\n';
      return 2;
    }
  }
  return run_run_command(reader.options());
}

}  // namespace

LabCommand add_run_command(CLI::App& app) {
  auto arguments = std::make_shared<RunArguments>();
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
  add_run_options(*command.command, *arguments);
  CLI::App* sub = command.command;
  command.run = [arguments, sub] { return run_given_case(*sub); };
  return command;
}
