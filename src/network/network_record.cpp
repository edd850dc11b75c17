/*
 * Writes a run's options and shard as text, reads that text back strictly, and uses the result to
 * decide whether folders belong together. The resume check and the merge share one reader, so a
 * folder without a valid record is refused before its options are compared. The merge then joins
 * the shards' tables and recounts the stations from the joined rows.
 */
#include "network/network_record.hpp"

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

constexpr const char* title = "soillab network: the fit's options and the share of the stations";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputError(path.string() + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string shard_text(const Shard& shard) {
  return std::to_string(shard.index) + "/" + std::to_string(shard.count);
}

// "<dir>: shard K/N<reason>": what is wrong with a shard's folder.
InputError shard_error(const std::string& dir, const Shard& shard, const std::string& reason) {
  std::string text = dir;
  text += ": shard ";
  text += shard_text(shard);
  text += reason;
  return InputError(text);
}

}  // namespace

std::string record_text(const NetworkRecord& record) {
  return std::string(title) + "\nshard: " + shard_text(record.shard) + "\noptions:\n" +
         record.options;
}

NetworkRecord read_network_record(const std::string& dir) {
  const fs::path file = fs::path(dir) / "network.txt";
  const std::string text = read_text(file);
  const std::string head = std::string(title) + "\nshard: ";
  // For "shard: 2/5" the search starts at the 2 and stops at the newline after the 5, leaving
  // "2/5" for parse_shard. That newline is also the first character of options_mark.
  const std::size_t end = text.find('\n', head.size());
  const std::string options_mark = "\noptions:\n";
  const auto shard = end == std::string::npos || !text.starts_with(head)
                         ? std::nullopt
                         : parse_shard(text.substr(head.size(), end - head.size()));
  // A parsed shard implies that end was found, so compare never gets npos as its position, which
  // would throw std::out_of_range.
  if (!shard || text.compare(end, options_mark.size(), options_mark) != 0) {
    throw InputError(file.string() + ": not the record of a soillab network run");
  }
  return {text.substr(end + options_mark.size()), *shard};
}

void check_same_run(const std::string& dir, const NetworkRecord& record) {
  const NetworkRecord earlier = read_network_record(dir);
  if (earlier.options != record.options || earlier.shard.index != record.shard.index ||
      earlier.shard.count != record.shard.count) {
    throw InputError(dir + ": holds a network run of other options or another shard (" + dir +
                     "/network.txt); give a new --dir");
  }
}

MergedShards merge_shards(const std::vector<std::string>& dirs) {
  MergedShards merged;
  std::set<std::size_t> seen;
  std::set<std::string> stations;
  for (const std::string& dir : dirs) {
    const NetworkRecord record = read_network_record(dir);
    // The count of 1 is a placeholder until the first shard's own count is stored below, which is
    // why the count comparison skips the first folder.
    if (seen.empty()) merged.record = {record.options, {1, 1}};
    if (record.options != merged.record.options) {
      throw shard_error(dir, record.shard, " was fitted with other options than " + dirs.front());
    }
    if (!seen.empty() && record.shard.count != merged.record.shard.count) {
      throw shard_error(dir, record.shard, " is of another job array than " + dirs.front());
    }
    if (!seen.insert(record.shard.index).second) throw shard_error(dir, record.shard, " twice");
    merged.record.shard.count = record.shard.count;
    const fs::path table = fs::path(dir) / "stations.csv";
    std::set<std::string> own;
    for (TableRow& row : read_table(table.string(), read_text(table))) {
      const std::string& name = row[station_column::station];
      // A station can have several rows in one table, so only its first row here is tested against
      // the other shards' names; later ones stop at own.
      if (own.insert(name).second && !stations.insert(name).second) {
        throw InputError(table.string() + ": station " + name + " is in another shard too");
      }
      merged.rows.push_back(std::move(row));
    }
  }
  // Shard indices run from 1: with a count of 3 and shards 1 and 3 seen, the loop throws for 2/3.
  for (std::size_t k = 1; k <= merged.record.shard.count; ++k) {
    if (!seen.contains(k)) {
      throw InputError("--merge: shard " + std::to_string(k) + "/" +
                       std::to_string(merged.record.shard.count) + " is missing");
    }
  }
  merged.record.shard = {1, 1};
  sort_by_station(merged.rows);
  for (const TableRow& row : merged.rows) {
    if (failed(row)) ++merged.counts.failed;
  }
  // Stations that a shard's run had kept from an earlier run count as fitted here, since the table
  // has no column that tells them apart.
  merged.counts.fitted = stations.size() - merged.counts.failed;
  return merged;
}
