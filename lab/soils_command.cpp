// soillab soils: the built-in soils of --soil, as a table, soils.csv and
// soils.png.
#include <chrono>
#include <iostream>
#include <memory>

#include "commands.hpp"
#include "exchange_files.hpp"
#include "gnuplot_pipe.hpp"
#include "run_directory.hpp"
#include "run_options.hpp"
#include "soils.hpp"

namespace {

constexpr std::chrono::milliseconds gnuplot_timeout{60000};

// Prints the table before any file is written, so it is seen even when writing or drawing fails.
// Each later step runs only if the one before it succeeded, and a failure returns 1 with the files
// written so far left in place.
int run_soils_command(const std::string& requested_dir) {
  std::string dir;
  if (const std::string error = make_run_directory(requested_dir, dir); !error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  std::cout << "run directory: " << dir << '\n';
  const std::vector<Soil>& soils = built_in_soils();
  std::cout << soils_table(soils);
  std::string error = write_whole_file(dir + "/soils.csv", soils_csv(soils), 0666);
  if (error.empty()) {
    error = write_whole_file(dir + "/soils.gp", soils_script(soils, "soils.png"), 0666);
  }
  if (!error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  error = run_gnuplot_script(dir, "soils.gp", gnuplot_timeout);
  if (!error.empty()) {
    // The availability of gnuplot is asked only after a failure, to choose between the script's
    // own error and the message that gnuplot is missing.
    error = gnuplot_is_available() ? dir + "/soils.gp: " + error
                                   : dir + "/soils.png: not drawn: " + gnuplot_missing_message();
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  std::cout << "files: " << dir << "/soils.csv, " << dir << "/soils.png, " << dir << "/soils.gp\n";
  return 0;
}

}  // namespace

LabCommand add_soils_command(CLI::App& app) {
  // The parser writes into this string after the function has returned; the copy of the pointer in
  // the closure keeps it alive until the command runs.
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
