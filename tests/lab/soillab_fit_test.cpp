// soillab fit end to end: soillab run's history.csv read back gives the
// run's diffusivity, with every file written; and every input it refuses
// gets one line naming the file (line and column for data), exit 2 and
// nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "support/process_helpers.hpp"

namespace {

const std::string soillab = SOILLAB_PROGRAM;

// The value in column of the first row of estimates.csv for window and method.
double estimate(const std::string& csv, const std::string& window, const std::string& method) {
  for (const auto& line : split(csv, '\n')) {
    const auto cells = split(line, ',');
    if (cells.size() >= 7 && cells[0] == window && cells[3] == method) return std::stod(cells[6]);
  }
  return std::nan("");
}

TEST(SoillabFit, HistoryOfARunGivesBackItsDiffusivity) {
  const TempDir tmp;
  const auto run = run_program({soillab, "run", "--days", "5", "--dir", "run"}, tmp.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // soiltemp's wave has ω = 3.14/12 per hour.
  const std::string period = std::to_string(2 * std::numbers::pi * 12 / 3.14);
  const auto fit =
      run_program({soillab, "fit", "run/history.csv", "--column", "closed_form_C", "--period",
                   period, "--to", "72", "--test-from", "72", "--dir", "fit"},
                  tmp.path);
  ASSERT_EQ(fit.exit_code, 0) << fit.err;
  EXPECT_EQ(fit.err, "");
  const double kappa = 12.0 / 1.7;
  const std::string estimates = read_file(tmp.path / "fit/estimates.csv");
  for (const char* method : {"amplitude", "phase", "amplitude-phase"}) {
    EXPECT_NEAR(estimate(estimates, "all", method), kappa, 0.005 * kappa) << method;
  }
  EXPECT_NEAR(estimate(estimates, "all", "numerical"), kappa, 0.02 * kappa);
  EXPECT_NEAR(estimate(estimates, "day", "numerical"), kappa, 0.02 * kappa);
  // The model beats the straight line at every sensor, on the test period too.
  const auto rmse = split(read_file(tmp.path / "fit/rmse.csv"), '\n');
  ASSERT_EQ(rmse.size(), 1 + 2 * 12u);
  for (std::size_t k = 1; k < rmse.size(); ++k) {
    const auto cells = split(rmse[k], ',');
    EXPECT_LT(std::stod(cells[2]), 0.1 * std::stod(cells[3])) << rmse[k];
  }
  EXPECT_EQ(read_file(tmp.path / "fit/fit.png").rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(split(read_file(tmp.path / "fit/series.csv"), '\n')[0],
            "time,depth_cm,measured_C,model_C");
  EXPECT_NE(fit.out.find("numerical (1–27 cm): κ = 7.0"), std::string::npos) << fit.out;
}

TEST(SoillabFit, RefusedInputsSayWhereAndWriteNothing) {
  const std::string head = "time,T5cm,T10cm\n2016-06-01 13:00,20,18\n";
  struct Case {
    std::string content;  // of f.csv
    std::vector<std::string> arguments;
    const char* says;  // in the one line on standard error
  };
  const std::string uscrn_field = " 1.0";
  std::string uscrn_a = "53878 20160601 0100 20160601 0100";
  for (int k = 6; k <= 38; ++k) uscrn_a += uscrn_field;
  std::string uscrn_b = uscrn_a;
  uscrn_b.replace(0, 5, "11111");
  uscrn_b.replace(uscrn_b.find("0100 1.0"), 4, "0200");
  const std::string two_stations = uscrn_a + "\n" + uscrn_b + "\n";
  const Case cases[] = {
      {"when,T5cm\n1,2\n", {}, "f.csv, line 1: no time column"},
      {"time,T5cm,T10cm\nnoon,1,2\n", {}, "f.csv, line 2, column 1: 'noon' is not a time"},
      {(head + "2016-06-01 14:00,abc,1\n"), {}, "line 3, column 2: 'abc' is neither a number"},
      {(head + "2016-06-01 13:00,1,1\n"), {}, "line 3, column 1: time 2016-06-01T13:00 repeats"},
      {(head + "2016-06-01 12:00,1,1\n"),
       {},
       "goes backwards (after 2016-06-01T13:00); a change to summer time"},
      {"time,T5cm,T10cm\n1,2,NA\n2,3,NA\n", {}, "fewer than two sensors with data in the period"},
      {"time,T5cm,soil_5cm\n1,2,3\n", {}, "f.csv, line 1, column 3: depth 5 cm given twice"},
      {head, {"--from", "2030-01-01"}, "f.csv: no samples in the period"},
      {head, {"--depths", "5,30"}, "--depths 30: no sensor at 30 cm"},
      {head, {"--top", "10", "--bottom", "5"}, "--top 10 cm is not above --bottom 5 cm"},
      {head, {"--from", "12"}, "--from: '12' is a number of hours but the times"},
      {std::string("\x7f"
                   "ELF\x02\x01\x01\x00\x00\xff",
                   10),
       {},
       "f.csv, line 1: not a text file"},
      {two_stations, {}, "f.csv, line 2, column 1: station 11111"},
      {head, {"missing.csv"}, "missing.csv: cannot read: No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const TempDir tmp;
    write_file(tmp / "f.csv", c.content);
    std::vector<std::string> argv = {soillab, "fit", "f.csv", "--dir", "out"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto result = run_program(argv, tmp.path);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err.rfind("soillab: ", 0), 0u) << result.err;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_FALSE(std::filesystem::exists(tmp / "out"));
  }
}

}  // namespace
