/*
 * Runs a fit for each station on several threads, reusing the rows an earlier run left in a
 * station's folder when they still apply. Folder clashes are settled before the threads start;
 * after that each job works on its own station's folder and result slot, and only the progress
 * counter is shared, under a lock. Once the jobs are done, the slots are joined in station order,
 * so the order in which threads finish does not affect the result. A failure travels as an
 * ordinary table row, which the counts and the summary then recognise.
 */
#include "network/network_run.hpp"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <mutex>

#include "files/whole_file.hpp"
#include "fit/fit_tables.hpp"
#include "fit/parallel.hpp"
#include "text/numbers.hpp"

namespace fs = std::filesystem;

namespace {

namespace column = station_column;

// This text is the key that finished_rows compares: it holds the file names in order, not their
// contents, so renaming or reordering a station's files causes a new fit.
std::string files_text(const Station& station) {
  std::string text;
  for (const std::string& file : station.files) text += file + '\n';
  return text;
}

// A file's text; "" when it cannot be read.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows an earlier run left for station, when it fitted the same files;
// none otherwise, or when it failed (a failure is tried again).
std::vector<TableRow> finished_rows(const std::string& folder, const Station& station) {
  const fs::path rows_file = fs::path(folder) / "station.csv";
  // A missing files.txt reads as "", which differs from the text of any station that has a file,
  // so a new folder needs no check of its own.
  if (read_text(fs::path(folder) / "files.txt") != files_text(station)) return {};
  try {
    auto rows = read_table(rows_file.string(), read_text(rows_file));
    if (rows.empty() || failed(rows.front())) return {};
    return rows;
  } catch (const InputError&) {
    return {};  // half written when a run was stopped: fitted again
  }
}

// Fits station into its folder and keeps its rows there; a failure of any
// kind becomes the station's failed row.
std::vector<TableRow> fit_and_keep(const Station& station, const std::string& folder,
                                   const FitStation& fit) {
  std::vector<TableRow> rows;
  std::error_code made;
  fs::create_directories(folder, made);
  try {
    // The error code keeps create_directories from throwing outside the try block; thrown here
    // instead, the error becomes this station's failed row and the other stations go on.
    if (made) throw std::runtime_error(folder + ": cannot be made: " + made.message());
    rows = fit(station, folder);
  } catch (const std::exception& error) {
    rows = {failed_row(station.name, error.what())};
  }
  // files.txt first: station.csv is written last, once the rest is there.
  write_whole_file((fs::path(folder) / "files.txt").string(), files_text(station), 0666);
  // A failed row is written too, but finished_rows turns it down, so the next run tries the
  // station again.
  write_whole_file((fs::path(folder) / "station.csv").string(), table_text(rows), 0666);
  return rows;
}

std::string duration_text(double seconds) {
  // Rounding comes before the split so that the seconds never show as 60: 59.6 becomes 60 and
  // gives "1 min 0 s", and 125.4 gives "2 min 5 s".
  const auto whole = static_cast<long>(std::lround(seconds));
  if (whole < 60) return std::to_string(whole) + " s";
  return std::to_string(whole / 60) + " min " + std::to_string(whole % 60) + " s";
}

// The progress line: stations done and failed, and the time left at the
// pace so far.
class Progress {
 public:
  Progress(std::size_t total, bool shown) : total_(total), shown_(shown) {}

  // Called from the worker threads; the lock covers both the counters and the output, so two
  // progress lines cannot mix.
  void done(bool station_failed) {
    const std::lock_guard lock(mutex_);
    ++done_;
    if (station_failed) ++failed_;
    if (!shown_) return;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // The mean time per finished station times the number left: 4 of 10 done after 120 s gives 120
    // / 4 * 6 = 180 s. done_ was raised above, so it is at least 1. Stations kept from an earlier
    // run count towards the pace as well.
    const double left = elapsed / static_cast<double>(done_) * static_cast<double>(total_ - done_);
    // The carriage return writes over the previous line, and the trailing spaces cover what a
    // longer one left behind.
    std::cerr << "\rsoillab network: " << done_ << " of " << total_ << " stations done, " << failed_
              << " failed, about " << duration_text(left) << " left   " << std::flush;
    if (done_ == total_) std::cerr << '\n';
  }

 private:
  std::mutex mutex_;
  std::size_t total_;
  bool shown_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace

std::string station_dir(const std::string& dir, const Station& station) {
  return (fs::path(dir) / "stations" / station_folder(station.name)).string();
}

NetworkRun run_stations(const std::vector<Station>& stations, const std::string& dir,
                        const FitStation& fit, int jobs, bool progress) {
  std::vector<std::vector<TableRow>> rows(stations.size());
  // char rather than bool, because std::vector<bool> packs its elements into shared bytes and
  // threads setting neighbouring ones would race.
  std::vector<char> resumed(stations.size(), 0);
  Progress shown(stations.size(), progress);
  // Two names that make one folder name ("a b", "a_b"): the second fails
  // rather than writing over the first.
  std::map<std::string, std::string> owners;
  for (const Station& station : stations) {
    const auto [owner, first] = owners.emplace(station_dir(dir, station), station.name);
    if (!first) {
      // The address difference is the station's index, which works because the loop variable is a
      // reference into the contiguous vector.
      rows[&station - stations.data()] = {
          failed_row(station.name, owner->first + ": also the folder of station " + owner->second)};
    }
  }
  for_each_job(stations.size(), jobs, [&](std::size_t k) {
    const std::string folder = station_dir(dir, stations[k]);
    // A slot filled before the jobs began marks a folder clash; the station must not touch the
    // folder, which belongs to another one.
    if (!rows[k].empty()) {
      shown.done(true);
      return;
    }
    rows[k] = finished_rows(folder, stations[k]);
    resumed[k] = rows[k].empty() ? 0 : 1;
    if (!resumed[k]) rows[k] = fit_and_keep(stations[k], folder, fit);
    // front() needs at least one row, so a fit must never return an empty vector.
    shown.done(failed(rows[k].front()));
  });
  NetworkRun run;
  for (std::size_t k = 0; k < stations.size(); ++k) {
    const bool station_failed = failed(rows[k].front());
    run.counts.failed += station_failed ? 1 : 0;
    run.counts.resumed += resumed[k];
    // The three counts do not overlap, since finished_rows never returns a failed station;
    // network_summary relies on this when it adds them up to the number of stations.
    run.counts.fitted += !station_failed && !resumed[k] ? 1 : 0;
    run.rows.insert(run.rows.end(), rows[k].begin(), rows[k].end());
  }
  return run;
}

namespace {

double cell_number(const std::string& cell) {
  // An empty cell, such as a missing bound, becomes NaN rather than an error.
  return read_finite_number(cell).value_or(std::numeric_limits<double>::quiet_NaN());
}

// "κ = 5.054 (4.981–5.128)" from a row's cells, as soillab fit writes it.
std::string kappa_text(const TableRow& row) {
  return "κ = " +
         with_range(cell_number(row[column::kappa]),
                    {cell_number(row[column::kappa_low]), cell_number(row[column::kappa_high])});
}

std::string station_line(const TableRow& row) {
  const std::string& name = row[column::station];
  if (failed(row)) return "  " + name + ": failed: " + row[column::failure] + "\n";
  std::string line = "  " + name;
  if (!row[column::latitude].empty()) {
    line += " (" + row[column::latitude] + "°, " + row[column::longitude] + "°)";
  }
  line += ", " + row[column::period_start] + " to " + row[column::period_end] + ": " +
          kappa_text(row) + " cm²/h";
  if (!row[column::flags].empty()) line += " [" + row[column::flags] + "]";
  return line + "\n";
}

}  // namespace

std::string network_summary(const std::vector<TableRow>& rows, const NetworkCounts& counts) {
  const std::size_t stations = counts.fitted + counts.resumed + counts.failed;
  std::string text = "stations: " + std::to_string(stations) + " (" +
                     std::to_string(counts.fitted) + " fitted, " + std::to_string(counts.resumed) +
                     " finished by an earlier run and kept, " + std::to_string(counts.failed) +
                     " failed)\n";
  text += "whole period, numerical fit, 95 % interval:\n";
  for (const TableRow& row : rows) {
    // A failed row has empty window and method cells, so it needs its own condition to appear in
    // the summary.
    if (failed(row) || (row[column::window] == "all" && row[column::method] == "numerical")) {
      text += station_line(row);
    }
  }
  return text;
}
