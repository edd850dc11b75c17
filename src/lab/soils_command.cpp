// soillab soils: the built-in soils of --soil, as a table, soils.csv and
// soils.png.
#include <iostream>
#include <memory>

#include "lab/commands.hpp"
#include "lab/run_arguments.hpp"
#include "lab/soils_output.hpp"
#include "lab/study_output.hpp"

namespace {

// Gives the exit code: 0 once everything, the run record included, is written, else 1, the failing
// step having already printed its reason.
int run_soils_command(const std::string& requested_dir) {
  RunRecordInputs record = start_run_record();
  std::string dir;
  if (!prepare_study(requested_dir, dir)) {
    return 1;
  }
  const std::vector<Soil>& soils = built_in_soils();
  // The printed table is also the record's summary, so it has to be set before finish_study writes
  // the record.
  record.summary = soils_table(soils);
  std::cout << record.summary;
  const StudyFiles files{"soils.csv", soils_csv(soils), "soils.gp",
                         soils_script(soils, "soils.png"), "soils.png"};
  if (!write_study(dir, files)) {
    return 1;
  }
  return finish_study(dir, record, study_file_names(files)) ? 0 : 1;
}

}  // namespace

LabCommand add_soils_command(CLI::App& app) {
  // Parsing fills this string only after the function has returned, so run shares ownership of it;
  // a plain local would be gone by then.
  auto dir = std::make_shared<std::string>();
  LabCommand command;
  command.command = app.add_subcommand(
      "soils", "the built-in soils of run --soil: a table, soils.csv and soils.png");
  command.command->footer(
      "soils.png shows how the daily swing fades and lags with depth in each soil, by the "
      "closed form.");
  add_dir_option(*command.command, *dir);
  command.run = [dir] { return run_soils_command(*dir); };
  return command;
}
