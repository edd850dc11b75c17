// soillab network: a network's stations fitted in one command, each as
// soillab fit fits it, on every core, into one table; --shard and --merge
// spread the stations over a cluster's job array and join the shares again.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "field/times.hpp"
#include "files/run_directory.hpp"
#include "files/whole_file.hpp"
#include "fit/fit_tables.hpp"
#include "lab/commands.hpp"
#include "lab/fit_station.hpp"
#include "lab/run_arguments.hpp"
#include "lab/study_output.hpp"
#include "network/network_picture.hpp"
#include "network/network_record.hpp"
#include "network/network_run.hpp"

namespace fs = std::filesystem;

namespace {

struct NetworkOptions {
  FitOptions fit;
  std::vector<std::string> paths;
  std::string shard = "1/1";
  bool merge = false;
};

// The options that decide a station's results, one "name=value" a line as
// given: all but the paths, --jobs, --shard, --merge and --dir.
std::string fit_options_text(const CLI::App& command) {
  std::string text;
  std::size_t start = 0;
  const std::string all = command.config_to_str(false, false);
  while (start < all.size()) {
    const std::size_t end = std::min(all.find('\n', start), all.size());
    const std::string line = all.substr(start, end - start);
    const std::string name = line.substr(0, line.find('='));
    if (!line.empty() && name != "PATH" && name != "jobs" && name != "shard" && name != "merge" &&
        name != "dir") {
      text += line + '\n';
    }
    start = end + 1;
  }
  return text;
}

// One station as soillab fit fits it: its files into folder, its rows.
std::vector<TableRow> fit_one(const FitOptions& options, const Station& station,
                              const std::string& folder) {
  if (!station.failure.empty()) return {failed_row(station.name, station.failure)};
  FitRequest request = options.request;
  CheckedInput input;
  try {
    input = check_input(options, station.files, request);
  } catch (const InputError& error) {
    return {failed_row(station.name, error.what())};
  }
  const FieldFit fit = fit_field(input.main, input.test, request);
  const std::string summary = record_summary(input.main, fit) +
                              checks_summary(input.qc, input.findings, fit, request) +
                              fit_summary(fit, request);
  std::string error = write_whole_file(folder + "/summary.txt", summary, 0666);
  if (error.empty())
    error = write_fit_files(folder, fit, request, input, picture_names(options.picture));
  if (!error.empty()) return {failed_row(station.name, error)};
  const Record& record = input.main.record;
  StationSite site{station.name,
                   record.latitude_deg,
                   record.longitude_deg,
                   record_time(record.times_h.front(), fit.dated, fit.utc_offset_min),
                   record_time(record.times_h.back(), fit.dated, fit.utc_offset_min),
                   {}};
  for (const Sensor& sensor : record.sensors) site.sensors_cm.push_back(sensor.depth_cm);
  return fitted_rows(site, estimates_csv(fit));
}

// run.json's settings: the fit's options as given, one "name=value" each,
// the share, and whether the table was merged from shards.
nlohmann::ordered_json network_settings(const NetworkRecord& record, bool merged) {
  nlohmann::ordered_json settings;
  settings["options"] = nlohmann::ordered_json::array();
  std::size_t start = 0;
  while (start < record.options.size()) {
    const std::size_t end = std::min(record.options.find('\n', start), record.options.size());
    if (end > start) settings["options"].push_back(record.options.substr(start, end - start));
    start = end + 1;
  }
  settings["shard"] = std::to_string(record.shard.index) + "/" + std::to_string(record.shard.count);
  settings["merge"] = merged;
  return settings;
}

// stations.csv, the picture, summary.txt, network.txt and run.json into
// dir, the summary on standard output; 0, 1 when a file could not be
// written, 3 when a station failed (the others fitted and written all the
// same).
int write_network(const std::string& dir, const std::vector<TableRow>& rows,
                  const NetworkCounts& counts, const NetworkRecord& record,
                  RunRecordInputs& run_record) {
  const std::string summary = network_summary(rows, counts);
  std::cout << summary;
  std::vector<std::string> names = {"stations.csv", "summary.txt", "network.txt"};
  std::string error = write_whole_file(dir + "/stations.csv", table_text(rows), 0666);
  if (error.empty()) error = write_whole_file(dir + "/summary.txt", summary, 0666);
  if (error.empty()) error = write_whole_file(dir + "/network.txt", record_text(record), 0666);
  const StudyFiles picture = network_picture(rows);
  if (error.empty() && !picture.csv.empty()) {
    error = write_study_files(dir, picture);
    names.insert(names.end(), {picture.png_name, picture.script_name, picture.csv_name});
  }
  if (!error.empty()) {
    std::cerr << "soillab: " << error << '\n';
    return 1;
  }
  run_record.summary = summary;
  if (!finish_study(dir, run_record, names)) return 1;
  return counts.failed > 0 ? 3 : 0;
}

// The run directory: a new one (its network.txt written at once), or one
// an earlier run of the same options and shard left, stopped or finished
// (its finished stations kept). Throws InputError
// for one that holds anything else.
std::string network_dir(const std::string& requested, const NetworkRecord& record) {
  std::string dir;
  if (!requested.empty() && fs::exists(fs::path(requested) / "network.txt")) {
    check_same_run(requested, record);
    std::cout << "run directory: " << requested
              << " (an earlier run's: the stations it finished are kept)\n";
    return requested;
  }
  if (const std::string error = make_run_directory(requested, dir); !error.empty()) {
    throw InputError(error);
  }
  // First, so that a run stopped half way is resumed by the next.
  if (const std::string error = write_whole_file(dir + "/network.txt", record_text(record), 0666);
      !error.empty()) {
    throw InputError(error);
  }
  std::cout << "run directory: " << dir << '\n';
  return dir;
}

// --merge takes the shards' folders and --dir alone: the shards' own
// options decide the table.
void check_merge_options(const CLI::App& command) {
  for (const CLI::Option* option : command.get_options()) {
    const std::string name = option->get_name();
    if (option->count() > 0 && name != "PATH" && name != "--merge" && name != "--dir") {
      throw InputError("--merge: " + name +
                       " does not apply: the shards were fitted with their own options; give "
                       "the shards' folders and --dir alone");
    }
  }
}

int run_network(NetworkOptions& options, const CLI::App& command) {
  RunRecordInputs run_record = start_run_record();
  try {
    const auto shard = parse_shard(options.shard);
    if (!shard) throw InputError("--shard " + options.shard + ": give K/N with 1 <= K <= N");
    settle_fit_options(options.fit, command);
    if (options.merge) {
      check_merge_options(command);
      const MergedShards merged = merge_shards(options.paths);
      const std::string dir = network_dir(options.fit.dir, merged.record);
      run_record.settings = network_settings(merged.record, true);
      for (const std::string& folder : options.paths) {
        run_record.inputs.push_back(folder + "/stations.csv");
      }
      return write_network(dir, merged.rows, merged.counts, merged.record, run_record);
    }
    const int jobs = options.fit.request.settings.jobs;
    const auto stations = shard_stations(
        group_stations(network_files(options.paths), options.fit.read, jobs), *shard);
    const NetworkRecord record{fit_options_text(command), *shard};
    const std::string dir = network_dir(options.fit.dir, record);
    const FitOptions& fit = options.fit;
    const NetworkRun run = run_stations(
        stations, dir,
        [&fit](const Station& station, const std::string& folder) {
          return fit_one(fit, station, folder);
        },
        jobs, isatty(STDERR_FILENO) != 0);
    run_record.settings = network_settings(record, false);
    // The files read; one that cannot be opened is its station's failure,
    // named in the table and the summary, and has no sum to keep.
    for (const Station& station : stations) {
      for (const std::string& file : station.files) {
        if (std::ifstream(file).good()) run_record.inputs.push_back(file);
      }
    }
    return write_network(dir, run.rows, run.counts, record, run_record);
  } catch (const InputError& error) {
    std::cerr << "soillab: " << error.what() << '\n';
    return 2;
  }
}

}  // namespace

LabCommand add_network_command(CLI::App& app) {
  auto options = std::make_shared<NetworkOptions>();
  LabCommand command;
  command.command = app.add_subcommand(
      "network", "a network of stations fitted in one command, on every core, into one table");
  command.command->footer(
      "Groups the files into stations by the station they name (a station column, TOA5's "
      "station name, USCRN's WBANNO, else the file name); several years of one station join. "
      "Fits each station as soillab fit does, with the same options, into "
      "stations/<station>/; writes stations.csv (a row per station, window, method and pair), "
      "network.png (κ across the stations, on a map when the files give coordinates), "
      "summary.txt, network.txt and run.json (the run's record). A second run into the same "
      "--dir keeps the stations the first finished. Exit status: 0 every station fitted, 3 some "
      "failed (each with its reason in the table and the summary; the others fitted and "
      "written), 2 bad input (nothing written), 1 a file that could not be written.");
  command.command
      ->add_option("PATH", options->paths,
                   "the stations' files, or folders of them; with --merge, the shards' run "
                   "directories")
      ->required()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->type_name("FILE|FOLDER...");
  add_fit_options(*command.command, options->fit);
  command.command
      ->add_option("--shard", options->shard,
                   "fit the K-th of N even shares of the stations (in name order, every N-th "
                   "from the K-th): one task of a cluster's job array")
      ->type_name("K/N")
      ->capture_default_str();
  command.command->add_flag("--merge", options->merge,
                            "join the run directories of a job array's shards into one table");
  add_dir_option(*command.command, options->fit.dir);
  CLI::App* sub = command.command;
  command.run = [options, sub] { return run_network(*options, *sub); };
  return command;
}
