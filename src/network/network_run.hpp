// Fitting a network's stations: each station on the pool of threads, its
// files in its own folder, stations an earlier run into the same folder
// finished kept as they are; a progress line on a terminal; the summary.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "network/station_table.hpp"
#include "network/stations.hpp"

// Fits one station, writing its files into folder (made already); returns
// its rows of stations.csv, or its failed row with the reason. Called from
// up to jobs threads at once, so it shares nothing writable.
using FitStation = std::function<std::vector<TableRow>(const Station&, const std::string& folder)>;

struct NetworkCounts {
  std::size_t fitted = 0;   // fitted by this run
  std::size_t resumed = 0;  // finished by an earlier run into the folder, kept
  std::size_t failed = 0;
};

struct NetworkRun {
  std::vector<TableRow> rows;  // every station's, in the stations' order
  NetworkCounts counts;
};

// A station's folder inside a network's run directory.
std::string station_dir(const std::string& dir, const Station& station);

// Fits every station on up to jobs threads (0: every core), each into
// station_dir, keeping its rows there (station.csv, with files.txt naming
// the files it was fitted from) so that a later run into dir finds it
// finished and skips it. With progress, a line on standard error says how
// many are done and failed and about how long is left.
NetworkRun run_stations(const std::vector<Station>& stations, const std::string& dir,
                        const FitStation& fit, int jobs, bool progress);

// What a network's run did: the stations counted, each station's
// whole-period numerical κ with its interval and flags, each failed
// station with its reason.
std::string network_summary(const std::vector<TableRow>& rows, const NetworkCounts& counts);
