// soillab network end to end on synthetic USCRN stations of known κ: the
// table finds each station's κ where it is, the same to the byte on one
// thread and on every core, and from three shards merged; a station that
// fails is reported while the others go on, and a second run resumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "field/csv_rows.hpp"
#include "support/process_helpers.hpp"
#include "synthetic/synthetic_record.hpp"

namespace {

const std::string soillab = SOILLAB_PROGRAM;

// Writes the network's stations into folder, one hourly02 file a station.
void write_network(const std::filesystem::path& folder,
                   const std::vector<NetworkStation>& stations) {
  std::filesystem::create_directories(folder);
  for (const NetworkStation& s : stations) {
    write_file(folder / ("CRNH0203-2016-" + std::to_string(s.station.wbanno) + ".txt"),
               uscrn_text(synthetic_record(s.recipe), s.station));
  }
}

// The rows of a stations.csv, each as its cells by column name.
std::vector<std::map<std::string, std::string>> table_rows(const std::filesystem::path& file) {
  std::vector<std::string> header;
  std::vector<std::map<std::string, std::string>> rows;
  for_each_csv_row(file.string(), read_file(file), [&](const CsvRow& row) {
    if (row.line == 1) {
      header = row.fields;
    } else {
      std::map<std::string, std::string> cells;
      for (std::size_t k = 0; k < header.size() && k < row.fields.size(); ++k) {
        cells[header[k]] = row.fields[k];
      }
      rows.push_back(cells);
    }
    return true;
  });
  return rows;
}

// Runs soillab network with arguments in cwd.
ProgramResult network(const std::filesystem::path& cwd, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {soillab, "network"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run_program(argv, cwd);
}

TEST(SoillabNetwork, TwelveStationsWholePeriodsHoldTheirKappaAndCoordinates) {
  const TempDir tmp;
  const auto stations = synthetic_network(12, 7);
  write_network(tmp.path / "uscrn", stations);
  const auto run = network(tmp.path, {"uscrn", "--dir", "all"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("stations: 12 (12 fitted, 0 finished by an earlier run"),
            std::string::npos)
      << run.out;
  std::map<std::string, std::map<std::string, std::string>> whole_period;
  for (const auto& row : table_rows(tmp.path / "all/stations.csv")) {
    EXPECT_EQ(row.at("failure"), "");
    if (row.at("window") == "all" && row.at("method") == "numerical") {
      EXPECT_TRUE(whole_period.emplace(row.at("station"), row).second) << row.at("station");
    }
  }
  ASSERT_EQ(whole_period.size(), stations.size());
  int held = 0;
  for (const NetworkStation& s : stations) {
    const auto& row = whole_period.at(std::to_string(s.station.wbanno));
    EXPECT_DOUBLE_EQ(std::stod(row.at("latitude_deg")), s.station.latitude_deg);
    EXPECT_DOUBLE_EQ(std::stod(row.at("longitude_deg")), s.station.longitude_deg);
    EXPECT_EQ(row.at("period_start"), "2016-06-01T00:00");
    EXPECT_EQ(row.at("sensors_cm"), "5;10;20;50;100");
    const double low = std::stod(row.at("diffusivity_low_cm2_h"));
    const double high = std::stod(row.at("diffusivity_high_cm2_h"));
    held += low <= s.recipe.kappa && s.recipe.kappa <= high ? 1 : 0;
    // A miss is a near one: the estimate within 2 % of the truth.
    EXPECT_NEAR(std::stod(row.at("diffusivity_cm2_h")), s.recipe.kappa, 0.02 * s.recipe.kappa);
  }
  EXPECT_GE(held, 10);
  // Each station's folder holds soillab fit's files; the map is drawn.
  EXPECT_NE(read_file(tmp.path / "all/stations/90001/estimates.csv"), "");
  EXPECT_EQ(read_file(tmp.path / "all/network.png").rfind("\x89PNG", 0), 0u);
  EXPECT_NE(read_file(tmp.path / "all/network.gp").find("using 2:3:4"), std::string::npos);
  // The run's record names every station's file with its sum, and the share.
  const auto record = nlohmann::json::parse(read_file(tmp.path / "all/run.json"));
  EXPECT_EQ(record["inputs"].size(), stations.size());
  EXPECT_EQ(record["inputs"][0]["sha256"].get<std::string>().size(), 64U);
  EXPECT_EQ(record["settings"]["shard"], "1/1");
  const std::string summary = record["summary"];
  EXPECT_EQ(summary.rfind("stations: 12", 0), 0U) << summary;
  EXPECT_NE(run.out.find(summary), std::string::npos);
}

TEST(SoillabNetwork, OneThreadAndThreeMergedShardsGiveTheWholeRunsTable) {
  const TempDir tmp;
  write_network(tmp.path / "uscrn", synthetic_network(7, 3));
  const auto whole = network(tmp.path, {"uscrn", "--dir", "all"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const std::string table = read_file(tmp.path / "all/stations.csv");
  const auto one = network(tmp.path, {"uscrn", "--jobs", "1", "--dir", "one"});
  ASSERT_EQ(one.exit_code, 0) << one.err;
  EXPECT_EQ(read_file(tmp.path / "one/stations.csv"), table);
  std::vector<std::string> merge = {"--merge"};
  // Seven stations in three shares: three, two and two.
  const std::map<std::string, std::string> counts = {{"1/3", "stations: 3 (3 fitted"},
                                                     {"2/3", "stations: 2 (2 fitted"},
                                                     {"3/3", "stations: 2 (2 fitted"}};
  // The shards' folders in another order than their numbers: the merge sorts.
  for (const char* shard : {"3/3", "1/3", "2/3"}) {
    const std::string dir = std::string("shard") + shard[0];
    const auto part = network(tmp.path, {"uscrn", "--shard", shard, "--dir", dir});
    ASSERT_EQ(part.exit_code, 0) << part.err;
    EXPECT_NE(part.out.find(counts.at(shard)), std::string::npos) << part.out;
    merge.push_back(dir);
  }
  merge.insert(merge.end(), {"--dir", "merged"});
  const auto merged = network(tmp.path, merge);
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_EQ(read_file(tmp.path / "merged/stations.csv"), table);
  EXPECT_EQ(read_file(tmp.path / "merged/network_picture.csv"),
            read_file(tmp.path / "all/network_picture.csv"));
  // A merge without every shard is refused, and writes nothing.
  const auto partial = network(tmp.path, {"--merge", "shard1", "shard2", "--dir", "partial"});
  EXPECT_EQ(partial.exit_code, 2);
  EXPECT_EQ(partial.err, "soillab: --merge: shard 3/3 is missing\n");
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "partial"));
}

// A network's years come one file a station and year: the files that name
// one station make one record, fitted once, as if it were one file.
TEST(SoillabNetwork, TheFilesOfOneStationJoinIntoOneStation) {
  const TempDir tmp;
  const auto stations = synthetic_network(2, 4);
  write_network(tmp.path / "whole", stations);
  const std::string first = uscrn_text(synthetic_record(stations[0].recipe), stations[0].station);
  std::size_t half = 0;
  for (int line = 0; line < 48; ++line) half = first.find('\n', half) + 1;
  std::filesystem::create_directories(tmp.path / "split");
  write_file(tmp.path / "split/CRNH0203-2016-90001.txt", first.substr(0, half));
  write_file(tmp.path / "split/CRNH0203-2017-90001.txt", first.substr(half));
  std::filesystem::copy_file(tmp.path / "whole/CRNH0203-2016-90002.txt",
                             tmp.path / "split/CRNH0203-2016-90002.txt");
  const auto whole = network(tmp.path, {"whole", "--dir", "one"});
  ASSERT_EQ(whole.exit_code, 0) << whole.err;
  const auto split = network(tmp.path, {"split", "--dir", "two"});
  ASSERT_EQ(split.exit_code, 0) << split.err;
  EXPECT_NE(split.out.find("stations: 2 (2 fitted"), std::string::npos) << split.out;
  EXPECT_EQ(read_file(tmp.path / "two/stations.csv"), read_file(tmp.path / "one/stations.csv"));
}

TEST(SoillabNetwork, AFailedStationIsReportedTheOthersGoOnAndASecondRunResumes) {
  const TempDir tmp;
  write_network(tmp.path / "data", synthetic_network(2, 4));
  // A line of a station's file, then one cut short.
  const std::string text = uscrn_text(synthetic_record(synthetic_network(1, 1)[0].recipe), {});
  write_file(tmp.path / "data/broken.txt", text.substr(0, text.find('\n') + 1) + "99999 2016\n");
  const auto first = run_program({soillab, "network", "data", "--dir", "out"}, tmp.path);
  EXPECT_EQ(first.exit_code, 3) << first.err;
  EXPECT_NE(first.out.find("stations: 3 (2 fitted, 0 finished by an earlier run and kept, "
                           "1 failed)"),
            std::string::npos)
      << first.out;
  EXPECT_NE(first.out.find("broken: failed: data/broken.txt, line 2: 2 fields where a USCRN "
                           "hourly02 line has 38"),
            std::string::npos)
      << first.out;
  const auto rows = table_rows(tmp.path / "out/stations.csv");
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.front().at("station"), "90001");
  EXPECT_EQ(rows.back().at("station"), "broken");
  EXPECT_NE(rows.back().at("failure"), "");
  EXPECT_EQ(rows.back().at("diffusivity_cm2_h"), "");
  // The broken file mended, a second run fits it alone.
  std::filesystem::remove(tmp.path / "data/broken.txt");
  const auto again = run_program({soillab, "network", "data", "--dir", "out"}, tmp.path);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("(an earlier run's: the stations it finished are kept)"),
            std::string::npos);
  EXPECT_NE(again.out.find("stations: 2 (0 fitted, 2 finished by an earlier run and kept, "
                           "0 failed)"),
            std::string::npos)
      << again.out;
  EXPECT_EQ(read_file(tmp.path / "out/stations.csv").find("broken"), std::string::npos);
  // Other options into the same folder are refused, not mixed in.
  const auto other =
      run_program({soillab, "network", "data", "--window", "week", "--dir", "out"}, tmp.path);
  EXPECT_EQ(other.exit_code, 2);
  EXPECT_NE(other.err.find("out: holds a network run of other options"), std::string::npos)
      << other.err;
}

TEST(SoillabNetwork, RefusesWhatItCannotUse) {
  const TempDir tmp;
  write_network(tmp.path / "data", synthetic_network(1, 3));
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"data", "--shard", "0/3"}, "--shard 0/3: give K/N with 1 <= K <= N"},
      {{"data", "--shard", "4/3"}, "--shard 4/3: give K/N with 1 <= K <= N"},
      {{"data", "--shard", "two"}, "--shard two: give K/N with 1 <= K <= N"},
      {{"nowhere"}, "nowhere: no such file or folder"},
      {{"--merge", "data"}, "data/network.txt: cannot be read"},
      {{"--merge", "data", "--window", "week"},
       "--merge: --window does not apply: the shards were fitted with their own options; give "
       "the shards' folders and --dir alone"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {soillab, "network"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    argv.insert(argv.end(), {"--dir", "out"});
    const auto result = run_program(argv, tmp.path);
    EXPECT_EQ(result.exit_code, 2) << c.message;
    EXPECT_EQ(result.err, "soillab: " + c.message + "\n");
    EXPECT_FALSE(std::filesystem::exists(tmp.path / "out")) << c.message;
  }
}

}  // namespace
