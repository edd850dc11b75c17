// soillab run's cases end to end: case.json runs again to the same bytes,
// options given with it override it, and bad cases are refused before
// anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "model/waves.hpp"
#include "support/process_helpers.hpp"

namespace {

namespace fs = std::filesystem;

const std::string soillab = SOILLAB_PROGRAM;

TEST(Cases, CaseFileRunsAgainToTheSameBytesAndOptionsOverrideIt) {
  const TempDir tmp;
  const std::vector<std::string> first = {
      soillab,        "run",         "--soil",         "peat-saturated",
      "--layer",      "10:sand-dry", "--layer",        "20:2.5,30",
      "--bottom",     "no-flux",     "--initial",      "12",
      "--mean",       "8",           "--annual-swing", "6",
      "--mesh-ratio", "0.8",         "--days",         "4",
      "--dir",        "first"};
  ASSERT_EQ(run_program(first, tmp.path).exit_code, 0);
  const auto again =
      run_program({soillab, "run", "--case", "first/case.json", "--dir", "again"}, tmp.path);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  for (const char* name : {"history.csv", "profiles.csv", "flux.csv", "case.json"}) {
    EXPECT_EQ(read_file(tmp.path / "again" / name), read_file(tmp.path / "first" / name)) << name;
  }
  // An option given besides the file wins, the rest of the file stays.
  const auto changed = run_program({soillab, "run", "--case", "first/case.json", "--theta", "1",
                                    "--dt", "0.25", "--dir", "changed"},
                                   tmp.path);
  ASSERT_EQ(changed.exit_code, 0) << changed.err;
  const std::string text = read_file(tmp.path / "changed" / "case.json");
  for (const char* part : {"\"theta\": 1.0", "\"dt\": 0.25", "\"bottom\": \"no-flux\"",
                           "\"20:2.5,30\"", "\"soil\": \"peat-saturated\""}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
  }
  EXPECT_EQ(text.find("mesh-ratio\":"), std::string::npos) << text;
  // profiles.csv: the surface, one column per node and the bottom face, the
  // same steps as history.csv.
  const auto profiles = split(read_file(tmp.path / "first" / "profiles.csv"), '\n');
  ASSERT_FALSE(profiles.empty());
  EXPECT_EQ(profiles[0].rfind("time_h,T0cm,T1cm,T3cm,", 0), 0u) << profiles[0];
  EXPECT_EQ(profiles[0].substr(profiles[0].size() - 12), ",T29cm,T30cm") << profiles[0];
  const auto history = split(read_file(tmp.path / "first" / "history.csv"), '\n');
  EXPECT_EQ((history.size() - 1) / 15, profiles.size() - 1);
}

// One line naming the option that causes it, status 2, nothing written.
TEST(Cases, BadCasesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {{"--dt", "100"},
       "soillab: --dt: the time step of 100 h is longer than the whole run (--days 3: 72 h)"},
      {{"--capacity", "1e100"},
       "soillab: --dt-factor / --dz / --conductivity / --capacity: the time step of 3.33333e+99 h "
       "is longer than the whole run (--days 3: 72 h)"},
      {{"--layer", "40:clay-dry"},
       "soillab: --layer: a layer from 40 cm is not inside the column (0 to 30 cm)"},
      {{"--layer", "10:clay-dry", "--layer", "5:sand-dry"},
       "soillab: --layer: a layer from 5 cm is not below the one before it (10 cm); give the "
       "layers top down"},
      {{"--layer", "10:loam"},
       "soillab: --layer: \"10:loam\": loam is not a built-in soil (reference, sand-dry, "
       "sand-saturated, clay-dry, clay-saturated, peat-dry, peat-saturated)"},
      {{"--annual-peak-day", "0"},
       "soillab: --annual-peak-day: \"0\" is not a number from 1 to 366"},
      {{"--bottom", "cold"},
       "soillab: --bottom: \"cold\" is not closed-form, no-flux or a temperature from -100 to 100"},
      {{"--initial", "no-flux"},
       "soillab: --initial: \"no-flux\" is not closed-form or a temperature from -100 to 100"},
      {{"--dt", "1", "--mesh-ratio", "2"}, "soillab: --mesh-ratio: cannot be combined with --dt"},
      {{"--depths", "5,40"}, "soillab: --depths: 40 cm is below the column's 30 cm"},
      {{"--settle", "0"}, "soillab: --settle: \"0\" is not a number above 0"},
      {{"--settle", "0.5"},
       "soillab: --settle: the start is the periodic state itself (--initial closed-form): there "
       "is nothing to settle; give --initial a temperature"},
      {{"--depth", "31", "--depths", "30.5"},
       "soillab: --depths: 30.5 cm is below the column's 30 cm"},
      {{"--case", "missing.json"}, "soillab: --case: missing.json: cannot be read"},
      {{"--case", "not-a-case.json"},
       "soillab: --case: not-a-case.json: not a case file (soillab run writes one as case.json)"},
      {{"--case", "bad-theta.json"},
       "soillab: --case: bad-theta.json: --theta: \"2\" is not a number from 0 to 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const TempDir tmp;
    write_file(tmp.path / "not-a-case.json", "{\"theta\": 0.5}\n");
    write_file(tmp.path / "bad-theta.json", "{\"program\": \"soillab 1.0\", \"theta\": 2.0}\n");
    std::vector<std::string> argv = {soillab, "run", "--dir", "out"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = run_program(argv, tmp.path);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.err, c.line + "\n");
    EXPECT_FALSE(fs::exists(tmp.path / "out"));
    EXPECT_FALSE(fs::exists(tmp.path / "runs"));
  }
}

// Two runs on different grids side by side; a directory that holds no run
// is refused before anything is written.
TEST(Cases, CompareDrawsRunsOnTheirOwnGrids) {
  const TempDir tmp;
  ASSERT_EQ(run_program({soillab, "run", "--days", "2", "--dir", "a"}, tmp.path).exit_code, 0);
  ASSERT_EQ(
      run_program({soillab, "run", "--days", "2", "--dz", "1", "--soil", "clay-dry", "--dir", "b"},
                  tmp.path)
          .exit_code,
      0);
  const auto both = run_program({soillab, "compare", "a", "b", "--dir", "ab"}, tmp.path);
  ASSERT_EQ(both.exit_code, 0) << both.err;
  const auto rows = split(read_file(tmp.path / "ab" / "compare.csv"), '\n');
  ASSERT_EQ(rows.size(), 1u + 15 + 30);
  EXPECT_EQ(rows[0], "run,depth_cm,amplitude_C,lag_h,mean_C");
  EXPECT_EQ(rows[1].rfind("a,1,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[16].rfind("b,0.5,", 0), 0u) << rows[16];
  EXPECT_EQ(read_file(tmp.path / "ab" / "compare.png").rfind("\x89PNG", 0), 0u);

  const auto refused = run_program({soillab, "compare", "a", "nothing", "--dir", "x"}, tmp.path);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(refused.err,
            "soillab: nothing/history.csv: cannot be read (is it a run directory of soillab run "
            "or soilview?)\n");
  EXPECT_FALSE(fs::exists(tmp.path / "x"));
  const auto none = run_program({soillab, "compare", "--dir", "x"}, tmp.path);
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(none.err, "soillab: compare: no DIR given\n");
}

// A year-long run compared over its yearly wave: the amplitude and lag at
// each depth are the closed form's, A·exp(−z/d) and (z/d)/ω, with d the
// yearly damping depth, and the lag counts from the surface's yearly peak.
TEST(Cases, CompareFitsTheYearlyWaveOfAYearLongRun) {
  const TempDir tmp;
  ASSERT_EQ(run_program({soillab, "run", "--swing", "0", "--annual-swing", "8", "--days", "730",
                         "--dt", "2", "--depth", "600", "--dz", "10", "--dir", "year"},
                        tmp.path)
                .exit_code,
            0);
  const auto compared =
      run_program({soillab, "compare", "year", "--period", "8766", "--dir", "c"}, tmp.path);
  ASSERT_EQ(compared.exit_code, 0) << compared.err;
  const auto rows = split(read_file(tmp.path / "c" / "compare.csv"), '\n');
  ASSERT_GT(rows.size(), 20u);
  const double omega = angular_frequency(hours_per_year);
  const double d = std::sqrt(2 * (12 / 1.7) / omega);
  for (std::size_t r = 1; r <= 20; ++r) {
    const auto cells = split(rows[r], ',');
    const double z = std::stod(cells[1]);
    EXPECT_NEAR(std::stod(cells[2]), 8 * std::exp(-z / d), 0.005 * 8 * std::exp(-z / d)) << z;
    EXPECT_NEAR(std::stod(cells[3]), z / d / omega, 2.0) << z;
  }
}

// A cold climate over two years: the summary's frost depth is the closed
// form's d·ln(A/mean) for a yearly swing A over a mean above 0 °C, and its
// half-period lag depth is π·d, with d the yearly damping depth.
TEST(Cases, SummaryAnswersTheFrostDepthAndTheHalfYearLag) {
  const TempDir tmp;
  const auto run =
      run_program({soillab, "run", "--mean", "2", "--swing", "3", "--annual-swing", "10", "--days",
                   "730", "--dt", "2", "--depth", "600", "--dz", "5", "--dir", "cold"},
                  tmp.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const double d = std::sqrt(2 * (12 / 1.7) / (angular_frequency(hours_per_year)));
  const auto number_after = [&](const std::string& label) {
    const std::size_t at = run.out.find(label);
    return at == std::string::npos ? 0.0 : std::stod(run.out.substr(at + label.size()));
  };
  EXPECT_NEAR(number_after("0 °C: reached down to "), d * std::log(10.0 / 2),
              0.02 * d * std::log(5.0))
      << run.out;
  const std::size_t yearly = run.out.find("yearly wave in the top soil");
  ASSERT_NE(yearly, std::string::npos) << run.out;
  const std::string line = run.out.substr(yearly, run.out.find('\n', yearly) - yearly);
  const std::size_t late = line.find("half a period late at ");
  EXPECT_NEAR(std::stod(line.substr(late + 22)), std::numbers::pi * d, 0.02 * std::numbers::pi * d)
      << line;
}

// A layer whose top lies on a node's depth: the summary, its accuracy
// warning, the report and profiles.csv's names agree on the one face the
// grid puts it at (0.6 cm: node 2 at 0.44999999999999996 cm keeps the top soil).
TEST(Cases, ALayerFaceIsNamedAtOneDepth) {
  const TempDir tmp;
  const auto run = run_program(
      {soillab, "run", "--dz", "0.3", "--layer", "0.45:sand-dry", "--days", "1", "--dir", "run"},
      tmp.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("the grid puts it at the cell face at 0.6 cm"), std::string::npos);
  EXPECT_NE(run.out.find("layer face at 0.6 cm"), std::string::npos);
  EXPECT_EQ(run.out.find("at 0.3 cm"), std::string::npos) << run.out;
  EXPECT_NE(read_file(tmp.path / "run" / "report.gp").find("interface 0.6 cm"), std::string::npos);
  const std::string profiles = read_file(tmp.path / "run" / "profiles.csv");
  EXPECT_EQ(profiles.rfind("time_h,T0cm,T0.15cm,T0.45cm,T0.75cm,", 0), 0u);
  EXPECT_EQ(profiles.find("0.44999999999999996"), std::string::npos);
}

// The same cold climate on a wet soil (θw = 0.3), started unfrozen at the
// surface's mean (conduction's periodic state would start it with ice that
// latent heat keeps), over a year on lab.md's coarse grid (4 h, 10 cm; a
// finer one moves the frost depth by a few per cent and costs the test
// seconds): latent heat holds the frost
// well above conduction's, near Stefan's estimate, worked out here from the
// surface's freezing index alone: z = √(2·λ_frozen·F/L), an upper bound, as it
// leaves out the sensible heat and the heat the warmer ground below brings.
// The dry run says that it left latent heat out; history.csv gains the ice.
TEST(Cases, LatentHeatHoldsAColdClimatesFrostNearStefansEstimate) {
  const TempDir tmp;
  const std::vector<std::string> cold = {
      soillab, "run", "--mean",  "2",   "--swing", "4",  "--annual-swing", "10", "--days", "365",
      "--dt",  "4",   "--depth", "400", "--dz",    "10", "--initial",      "2"};
  auto dry_args = cold;
  dry_args.insert(dry_args.end(), {"--dir", "dry"});
  auto wet_args = cold;
  wet_args.insert(wet_args.end(), {"--water", "0.3", "--dir", "wet"});
  const auto dry = run_program(dry_args, tmp.path);
  const auto wet = run_program(wet_args, tmp.path);
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  ASSERT_EQ(wet.exit_code, 0) << wet.err;
  const auto number_after = [](const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    return at == std::string::npos ? std::nan("") : std::stod(text.substr(at + label.size()));
  };
  EXPECT_NE(dry.out.find("latent heat left out"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find("add --water"), std::string::npos) << dry.out;
  EXPECT_EQ(wet.out.find("latent heat left out"), std::string::npos) << wet.out;

  // The surface's freezing index over one year (°C·h), by the midpoint rule.
  const double omega = 3.14 / 12, year = 8766;
  const int slices = 87660;  // a tenth of an hour each
  double index = 0;
  for (int k = 0; k < slices; ++k) {
    const double t = (k + 0.5) * 0.1;
    const double T = 2 + 4 * std::sin(omega * t) + 10 * std::cos(2 * std::numbers::pi * t / year);
    index += std::max(0.0, -T) * 0.1;
  }
  const double latent = 0.3 * 334, frozen_conductivity = 12 * std::pow(79.2 / 20.52, 0.3);
  const double stefan = std::sqrt(2 * frozen_conductivity * index / latent);
  const double frost = number_after(wet.out, "frost depth with latent heat: ice down to ");
  const double conduction = number_after(dry.out, "0 °C: reached down to ");
  EXPECT_LT(frost, conduction * 2 / 3) << wet.out;
  EXPECT_GT(frost, 0.6 * stefan) << wet.out << "Stefan: " << stefan;
  EXPECT_LT(frost, 1.02 * stefan) << wet.out << "Stefan: " << stefan;
  // Every joule accounted for, to rounding.
  EXPECT_LT(std::fabs(number_after(wet.out, "(relative ")), 1e-9) << wet.out;
  EXPECT_NE(wet.out.find("frozen days (ice in the node): "), std::string::npos) << wet.out;

  const auto header = [&](const char* dir) {
    const std::string text = read_file(tmp.path / dir / "history.csv");
    return text.substr(0, text.find('\n'));
  };
  EXPECT_EQ(header("dry"), "step,time_h,depth_cm,numerical_C,closed_form_C");
  EXPECT_EQ(header("wet"), "step,time_h,depth_cm,numerical_C,closed_form_C,ice_content");
  const std::string json = read_file(tmp.path / "wet" / "case.json");
  EXPECT_NE(json.find("\"water\": 0.3"), std::string::npos) << json;
  EXPECT_EQ(read_file(tmp.path / "dry" / "case.json").find("water"), std::string::npos);
}

// A layer's own water, in --layer's words: the summary names it, case.json
// keeps the word, and the case runs again from it to the same bytes.
TEST(Cases, ALayerHoldsItsOwnWater) {
  const TempDir tmp;
  const auto run =
      run_program({soillab, "run", "--mean", "-2", "--initial", "3", "--layer",
                   "10:clay-saturated:water=0.4:freezing-range=1", "--days", "3", "--dir", "first"},
                  tmp.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("layer from 10 cm: clay-saturated, water 0.4;"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("water of the layer from 10 cm: θw 0.4, freezing at 0 °C over 1 °C"),
            std::string::npos)
      << run.out;
  const auto again =
      run_program({soillab, "run", "--case", "first/case.json", "--dir", "again"}, tmp.path);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(read_file(tmp.path / "again" / "history.csv"),
            read_file(tmp.path / "first" / "history.csv"));
}

}  // namespace
