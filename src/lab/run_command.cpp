// soillab run: one case of the model, any soil, grid, weight and boundary
// treatment, with soilview's report.
#include <chrono>
#include <iostream>
#include <memory>

#include "files/whole_file.hpp"
#include "lab/commands.hpp"
#include "lab/run_options.hpp"
#include "lab/run_report.hpp"
#include "lab/study_output.hpp"
#include "plotting/report.hpp"
#include "plotting/report_files.hpp"

namespace {

// gnuplot draws the largest report in a few seconds; this only stops a hang.
constexpr std::chrono::milliseconds gnuplot_timeout{120000};

std::string soil_label(const RunOptions& options, const LabCase& c) {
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
  const LabCase standard;
  return c.capacity == standard.capacity && c.conductivity == standard.conductivity ? "reference"
                                                                                    : "custom";
}

int run_run_command(const RunOptions& options) {
  const LabCase lab_case = resolve_case(options);
  if (const std::string problem = check_case(lab_case); !problem.empty()) {
    std::cerr << "soillab: " << problem << '\n';
    return 2;
  }
  std::string dir;
  if (!prepare_study(options.dir, dir)) {
    return 1;
  }

  const CaseSetup setup = case_setup(lab_case);
  RunOutcome outcome;
  outcome.soil_label = soil_label(options, lab_case);
  outcome.stride = record_stride(setup.steps, setup.N - 1);
  std::vector<StepRecord> records;
  const auto record = [&](const StepView& view) {
    outcome.final_time_h = view.time_h;
    if (view.N >= 2 && is_recorded(view.step, outcome.stride, setup.steps)) {
      records.push_back(step_record(view));
      outcome.recorded_rows += static_cast<long long>(records.back().rows.size());
    }
  };
  outcome.difference = run_case(lab_case, record);
  outcome.recorded_steps = static_cast<long long>(records.size());
  std::cout << run_summary(lab_case, setup, outcome);

  if (setup.N < 2) {
    // With N = 1 the one interior node is the deepest, which soiltemp's file
    // (and so history.csv) leaves out: only the header, and nothing to draw.
    if (const std::string error = write_whole_file(dir + "/history.csv", history_csv({}), 0666);
        !error.empty()) {
      std::cerr << "soillab: " << error << '\n';
      return 1;
    }
    std::cout << "report: not drawn: with N = 1 the only interior node is the deepest, which "
                 "history.csv leaves out\n"
              << "files: " << dir << "/history.csv\n";
    return 0;
  }
  if (const std::string error = write_report_files(dir, records, options.gif, gnuplot_timeout);
      !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  std::cout << "files: " << dir << "/report.png, " << dir << "/history.csv, " << dir
            << "/report.gp";
  if (options.gif) {
    std::cout << ", " << dir << "/profile.gif";
  }
  std::cout << '\n';
  return 0;
}

}  // namespace

LabCommand add_run_command(CLI::App& app) {
  auto options = std::make_shared<RunOptions>();
  LabCommand command;
  command.command = app.add_subcommand(
      "run", "one run of any case, soiltemp's by default: report.png, history.csv, report.gp");
  command.command->footer(
      "--soil sets the capacity and conductivity from the built-in table; --capacity and "
      "--conductivity given explicitly override it.\nhistory.csv (nodes 1 to N-1, as soiltemp "
      "writes them) holds every step while that makes at most " +
      std::to_string(max_recorded_rows) +
      " rows; a longer run keeps one step in k, the smallest k that fits, and the last step, "
      "and says so. The report is drawn from the same steps.");
  add_run_options(*command.command, *options);
  CLI::App* sub = command.command;
  command.run = [options, sub] {
    capture_given(*sub, *options);
    return run_run_command(*options);
  };
  return command;
}
