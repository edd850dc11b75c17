// Every soillab command's run folder, end to end: run.json holds the command
// as given, the version, the settings and the summary, with each input's
// size and SHA-256 sum as sha256sum computes it; no CSV file any command
// writes holds nan or inf as a cell (R and spreadsheets read such a column
// as text).
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "support/process_helpers.hpp"

namespace {

const std::string soillab = SOILLAB_PROGRAM;
const std::string field_record = FIELD_RECORD;

// The cells of a CSV file that are not numbers a reader takes as numbers.
std::vector<std::string> non_numbers(const std::filesystem::path& csv) {
  static const std::set<std::string> bad = {"nan", "-nan", "NaN",  "inf",      "-inf",
                                            "Inf", "-Inf", "+inf", "infinity", "-infinity"};
  std::vector<std::string> found;
  std::size_t line_number = 0;
  for (const std::string& line : split(read_file(csv), '\n')) {
    ++line_number;
    for (const std::string& cell : split(line + ",", ',')) {
      if (bad.count(cell) > 0) {
        found.push_back(csv.filename().string() + ":" + std::to_string(line_number) + ": " + cell);
      }
    }
  }
  return found;
}

void check_run_json(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                    const std::string& out) {
  const auto record = nlohmann::json::parse(read_file(folder / "run.json"), nullptr, false);
  ASSERT_FALSE(record.is_discarded()) << folder;
  EXPECT_EQ(record["command"], nlohmann::json(argv));
  EXPECT_EQ(record["version"].get<std::string>().rfind("soillab ", 0), 0U);
  EXPECT_TRUE(record["settings"].is_object());
  EXPECT_FALSE(record["clock"]["started"].get<std::string>().empty());
  // The summary is what the console said between the folder and the files.
  const std::string summary = record["summary"];
  EXPECT_FALSE(summary.empty());
  EXPECT_NE(out.find(summary), std::string::npos) << summary;
  for (const auto& name : record["files"]) {
    EXPECT_TRUE(std::filesystem::exists(folder / name.get<std::string>())) << name;
  }
  EXPECT_NE(out.find((folder.filename() / "run.json").string()), std::string::npos) << out;
}

TEST(RunFolders, EveryCommandRecordsItsRunAndWritesNoNanOrInfCell) {
  const TempDir tmp;
  const std::vector<std::vector<std::string>> commands = {
      {soillab, "run", "--days", "2", "--dir", "run"},
      // An explicit scheme far past its limit: its numbers overflow to inf and nan.
      {soillab, "run", "--theta", "0", "--dt", "2", "--days", "60", "--dir", "blown-up"},
      {soillab, "compare", "run", "--dir", "compare"},
      {soillab, "convergence", "--theta", "0,0.5", "--dir", "convergence"},
      {soillab, "stability", "--dir", "stability"},
      {soillab, "soils", "--dir", "soils"},
      {soillab, "fit", field_record, "--dir", "fit"},
      {soillab, "fit", field_record, "--advection", "--window", "week", "--dir", "fit-v"},
  };
  for (const auto& argv : commands) {
    const std::string& folder = argv.back();
    SCOPED_TRACE(folder);
    const auto result = run_program(argv, tmp.path, {}, std::chrono::seconds{120});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    check_run_json(tmp / folder, argv, result.out);
    for (const auto& entry : std::filesystem::directory_iterator(tmp / folder)) {
      if (entry.path().extension() == ".csv") {
        EXPECT_EQ(non_numbers(entry.path()), std::vector<std::string>{});
      }
    }
  }
}

TEST(RunFolders, TheInputsCarrySha256sumsSumAndSize) {
  const TempDir tmp;
  const auto fit = run_program({soillab, "fit", field_record, "--dir", "fit"}, tmp.path);
  ASSERT_EQ(fit.exit_code, 0) << fit.err;
  const auto sum = run_program({"/usr/bin/sha256sum", field_record}, tmp.path);
  ASSERT_EQ(sum.exit_code, 0) << sum.err;
  const auto record = nlohmann::json::parse(read_file(tmp / "fit" / "run.json"));
  const auto& input = record["inputs"].at(0);
  EXPECT_EQ(input["path"], field_record);
  EXPECT_EQ(input["bytes"], std::filesystem::file_size(field_record));
  EXPECT_EQ(input["sha256"], sum.out.substr(0, 64));
  EXPECT_EQ(record["settings"]["window"], "day");
  EXPECT_EQ(record["settings"]["top_cm"], 2);
  EXPECT_EQ(record["settings"]["bottom_cm"], 20);  // the column's: 30 cm is past the wave's reach
}

}  // namespace
