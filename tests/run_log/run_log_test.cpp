// run.json: the checksum against SHA-256's published test vectors, the clock
// in ISO 8601 with its offset, and an unreadable input refused by name.
#include "run_log/run_log.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "run_log/checksum.hpp"
#include "support/files.hpp"

namespace {

TEST(Checksum, MatchesThePublishedVectorsAndCountsTheBytes) {
  struct Case {
    std::string text;
    const char* sha256;
  };
  // FIPS 180-2's examples, and a file longer than one read.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  const TempDir tmp;
  for (const auto& c : cases) {
    write_file(tmp / "input", c.text);
    std::string error;
    const FileFacts facts = file_facts((tmp / "input").string(), error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(facts.sha256, c.sha256);
    EXPECT_EQ(facts.bytes, c.text.size());
  }
}

TEST(RunRecord, HoldsWhatWasAskedTheClockAndTheInputs) {
  const TempDir tmp;
  write_file(tmp / "record.csv", "abc");
  RunRecordInputs inputs;
  inputs.command = {"soillab", "fit", "record.csv"};
  inputs.version = "soillab 1.0";
  inputs.settings["window"] = "day";
  inputs.inputs = {(tmp / "record.csv").string()};
  inputs.summary = "κ 5.0 cm²/h\n";
  inputs.files = {"estimates.csv"};
  std::string error;
  const auto record = nlohmann::json::parse(
      run_record_json(inputs, inputs.started + std::chrono::seconds(3), error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(record["command"], nlohmann::json(inputs.command));
  EXPECT_EQ(record["version"], "soillab 1.0");
  EXPECT_EQ(record["settings"]["window"], "day");
  EXPECT_EQ(record["inputs"][0]["bytes"], 3);
  EXPECT_EQ(record["inputs"][0]["sha256"],
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(record["summary"], inputs.summary);
  EXPECT_EQ(record["files"][0], "estimates.csv");
  EXPECT_DOUBLE_EQ(record["clock"]["seconds"].get<double>(), 3.0);
  const std::regex iso(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match(record["clock"]["started"].get<std::string>(), iso));
  EXPECT_TRUE(std::regex_match(record["clock"]["utc_offset"].get<std::string>(),
                               std::regex(R"([+-]\d\d:\d\d)")));
}

TEST(RunRecord, AnInputThatCannotBeReadIsNamedAndNothingIsWritten) {
  const TempDir tmp;
  RunRecordInputs inputs;
  inputs.inputs = {(tmp / "gone.csv").string()};
  const std::string error = write_run_record(tmp.path.string(), inputs);
  EXPECT_NE(error.find("gone.csv: cannot read"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(tmp / "run.json"));
}

}  // namespace
