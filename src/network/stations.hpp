// The stations of a network: the files a user names (or every file of the
// folders named) grouped by the station each file names, several years of
// one station joined; and the even shares of a cluster's job array.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "field/read_record.hpp"

struct Station {
  std::string name;                // as the files name it (station_name)
  std::vector<std::string> files;  // in path order
  std::string failure;             // why a file of it cannot be read; "" when all can
};

// The files paths name: a file as it is, a folder's files (not its
// subfolders, nor files whose names start with a dot); sorted by path, each
// once. Throws InputError naming a path that is neither, or a folder
// without files.
std::vector<std::string> network_files(const std::vector<std::string>& paths);

// Every file read alone (on up to jobs threads) and grouped by the station it
// names; stations sorted by name. A file that cannot be read goes by its
// file name without extension, and its station fails with the reason.
std::vector<Station> group_stations(const std::vector<std::string>& files, const ReadOptions& read,
                                    int jobs);

// --shard K/N: the K-th of N shares, 1 <= K <= N.
struct Shard {
  std::size_t index = 1;
  std::size_t count = 1;
};

// "K/N" as a shard; none when it is not one.
std::optional<Shard> parse_shard(const std::string& text);

// The stations of shard: of the stations in name order, the K-th, the
// (K + N)-th and so on, so that the shares differ by one station at most and
// do not depend on the order the files were named in.
std::vector<Station> shard_stations(const std::vector<Station>& stations, const Shard& shard);

// A station's folder name: its name with every character but letters,
// digits, '-', '_' and '.' made '_' (and no leading dot).
std::string station_folder(const std::string& name);
