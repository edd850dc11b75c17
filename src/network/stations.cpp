/*
 * Turns the paths a user names into a sorted list of distinct files, reads each file by itself to
 * learn its station, and gathers the files into one Station per name. A shard then takes its share
 * of that list by position, so the processes of a job array must start from the same files and
 * read options for their shares to fit together. A file whose reading throws InputError does not
 * stop the grouping but becomes its station's failure text, whereas a path that is neither file
 * nor folder throws at once.
 */
#include "network/stations.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>

#include "field/site.hpp"
#include "fit/parallel.hpp"

namespace fs = std::filesystem;

namespace {

// A folder's files, not its subfolders nor hidden files.
std::vector<std::string> folder_files(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !name.starts_with('.')) files.push_back(entry.path().string());
  }
  if (files.empty()) throw InputError(folder.string() + ": a folder without files to read");
  return files;
}

}  // namespace

std::vector<std::string> network_files(const std::vector<std::string>& paths) {
  std::vector<std::string> files;
  for (const std::string& path : paths) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
      const auto found = folder_files(path);
      files.insert(files.end(), found.begin(), found.end());
    } else if (fs::is_regular_file(path, error)) {
      files.push_back(path);
    } else {
      throw InputError(path + ": no such file or folder");
    }
  }
  // unique drops only neighbours, so the sort must come first. Paths are compared as text.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

std::vector<Station> group_stations(const std::vector<std::string>& files, const ReadOptions& read,
                                    int jobs) {
  std::vector<std::string> names(files.size());
  std::vector<std::string> failures(files.size());
  // Each job writes only slot k of the two vectors, so the threads need no lock and the result
  // does not depend on which finishes first.
  for_each_job(files.size(), jobs, [&](std::size_t k) {
    try {
      names[k] = station_name(read_record({files[k]}, read));
    } catch (const InputError& error) {
      names[k] = fs::path(files[k]).stem().string();
      failures[k] = error.what();
    }
  });
  // The map's key order gives the stations sorted by name, and walking the files by index keeps
  // each station's files in the order given. The first failure met is the one kept.
  std::map<std::string, Station> stations;
  for (std::size_t k = 0; k < files.size(); ++k) {
    Station& station = stations[names[k]];
    station.name = names[k];
    station.files.push_back(files[k]);
    if (station.failure.empty()) station.failure = failures[k];
  }
  std::vector<Station> sorted;
  sorted.reserve(stations.size());
  for (auto& [name, station] : stations) sorted.push_back(std::move(station));
  return sorted;
}

std::optional<Shard> parse_shard(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  Shard shard;
  // The whole text must be digits: from_chars reads no sign into an unsigned value, and the end
  // check refuses "2x". So "3/8" passes, while "0/4", "5/4" and "1/2/3" do not.
  const auto whole = [](std::string_view digits, std::size_t& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
  };
  const std::string_view view(text);
  if (!whole(view.substr(0, slash), shard.index) || !whole(view.substr(slash + 1), shard.count) ||
      shard.index < 1 || shard.index > shard.count) {
    return std::nullopt;
  }
  return shard;
}

std::vector<Station> shard_stations(const std::vector<Station>& stations, const Shard& shard) {
  std::vector<Station> share;
  // Needs index and count of at least 1, as parse_shard ensures: index 0 would wrap around and
  // count 0 would never advance. Shard 2/3 of seven stations takes positions 1 and 4.
  for (std::size_t k = shard.index - 1; k < stations.size(); k += shard.count) {
    share.push_back(stations[k]);
  }
  return share;
}

std::string station_folder(const std::string& name) {
  std::string folder = name;
  for (char& c : folder) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (!plain) c = '_';
  }
  // An empty name becomes "_" and ".." becomes "_..", so the result never names the current or
  // parent folder.
  return folder.empty() || folder.front() == '.' ? '_' + folder : folder;
}
