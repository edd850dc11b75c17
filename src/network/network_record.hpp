// network.txt: what a network run was asked (the fit's options and its
// share of the stations), so that a second run into the same folder resumes
// only the same run, and a merge joins only the shares of one job array.
#pragma once

#include <string>
#include <vector>

#include "network/network_run.hpp"
#include "network/stations.hpp"

struct NetworkRecord {
  std::string options;  // the fit's options as given, one per line; what decides the results
  Shard shard;
};

std::string record_text(const NetworkRecord& record);

// network.txt of dir read back; throws InputError naming it when it is not one.
NetworkRecord read_network_record(const std::string& dir);

// Throws InputError when dir's network.txt is not record: another run's
// folder is never mixed into this one.
void check_same_run(const std::string& dir, const NetworkRecord& record);

struct MergedShards {
  std::vector<TableRow> rows;  // in station order, as one run writes them
  NetworkCounts counts;
  NetworkRecord record;  // the shards' options, as one share of one
};

// The run directories of every shard of one job array (each once, the
// same options), their tables joined; throws InputError naming a folder that
// is not a shard, a missing shard, or a station in two shards.
MergedShards merge_shards(const std::vector<std::string>& dirs);
