// End-to-end: the built soillab, each run in a fresh temporary directory
// with every wait bounded. Its default run is checked against a real
// soiltemp run (through soilview), its soils table against the formulas,
// and its refusals of bad input against the promise to write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/process_helpers.hpp"

namespace fs = std::filesystem;

namespace {

const std::string soillab = SOILLAB_PROGRAM;
const std::string soilview = SOILVIEW_PROGRAM;

// A number as soiltemp writes it: six significant digits.
std::string six_digits(const std::string& field) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", std::stod(field));
  return text;
}

bool is_png(const fs::path& path) {
  return read_file(path).rfind("\x89PNG\r\n\x1a\n", 0) == 0;
}

// What a program left in dir, apart from the files that hold its output
// for the test (.out*, .err*).
std::string written_entries(const fs::path& dir) {
  std::string names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".out", 0) != 0 && name.rfind(".err", 0) != 0) {
      names += name + " ";
    }
  }
  return names;
}

// With every default, history.csv holds the rows of soilview's history.csv of
// a soiltemp run: the same steps and depths, and the same numbers to the six
// digits that soiltemp writes (soillab keeps every digit), and besides them
// the deepest node, which soiltemp's file leaves out.
TEST(Run, DefaultCaseMatchesARealSoiltempRun) {
  const TempDir tmp;
  const auto viewed = run_program({soilview, "--no-live", "--dir", "viewed"}, tmp.path);
  ASSERT_TRUE(viewed.finished && viewed.exit_code == 0) << viewed.err;
  const auto lab = run_program({soillab, "run", "--dir", "lab"}, tmp.path);
  ASSERT_TRUE(lab.finished) << lab.out << lab.err;
  ASSERT_EQ(lab.exit_code, 0) << lab.err;
  EXPECT_EQ(lab.err, "");

  const auto expected = split(read_file(tmp.path / "viewed" / "history.csv"), '\n');
  std::vector<std::string> got;
  std::size_t deepest_rows = 0;
  for (const std::string& row : split(read_file(tmp.path / "lab" / "history.csv"), '\n')) {
    const bool deepest = split(row, ',').size() == 5 && split(row, ',')[2] == "29";
    deepest_rows += deepest ? 1 : 0;
    if (!deepest) {
      got.push_back(row);
    }
  }
  EXPECT_EQ(deepest_rows, 128u);
  ASSERT_EQ(expected.size(), 1 + 128 * 14u);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(got[0], expected[0]);
  for (std::size_t k = 1; k < expected.size(); ++k) {
    const auto want = split(expected[k], ',');
    const auto have = split(got[k], ',');
    ASSERT_EQ(have.size(), 5u) << "row " << k;
    EXPECT_EQ(have[0], want[0]) << "row " << k;
    for (std::size_t f = 1; f < 5; ++f) {
      EXPECT_EQ(six_digits(have[f]), six_digits(want[f])) << "row " << k << " field " << f;
    }
  }
  EXPECT_TRUE(is_png(tmp.path / "lab" / "report.png"));
  EXPECT_TRUE(fs::exists(tmp.path / "lab" / "report.gp"));

  // The summary's figures for soiltemp's case.
  const char* const files =
      "files: lab/report.png, lab/history.csv, lab/profiles.csv, lab/flux.csv, lab/case.json, "
      "lab/report.gp, lab/run.json\n";
  for (const char* line :
       {"run directory: lab\n", "diffusivity κ: 7.05882 cm²/h; damping depth zd: 7.34526 cm\n",
        "grid: N = 15 interior nodes", "time step dt: 0.566667 h; mesh ratio r = κ·dt/dz²: 1\n",
        "steps: 128, to t = 72.5333 h\n", "0.446092 °C at 1 cm, t = 11.9 h\n",
        "stable in theory: yes", "history.csv: every step, 128 steps, 1920 rows\n", files}) {
    EXPECT_NE(lab.out.find(line), std::string::npos) << line << "\nin\n" << lab.out;
  }
}

// N = 1: the one interior node is the deepest, and the whole column; it is
// written and drawn as any other, between the surface and the bottom face.
TEST(Run, SingleNodeGridIsWrittenAndDrawn) {
  const TempDir tmp;
  const auto result = run_program({soillab, "run", "--depth", "3", "--dir", "one"}, tmp.path);
  ASSERT_TRUE(result.finished);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_NE(result.out.find("grid: N = 1 interior node, "), std::string::npos) << result.out;
  EXPECT_EQ(split(read_file(tmp.path / "one" / "history.csv"), '\n')[1].rfind("1,", 0), 0u);
  EXPECT_EQ(split(read_file(tmp.path / "one" / "profiles.csv"), '\n')[0], "time_h,T0cm,T1cm,T2cm");
  EXPECT_TRUE(is_png(tmp.path / "one" / "report.png"));
}

// A soil from the table, an unstable explicit case and the textbook boundary
// all run and say what they are.
TEST(Run, SoilsSchemesAndTheStabilityVerdict) {
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {{"--soil", "sand-saturated"},
       {"soil: sand-saturated (capacity 2.96 J/(cm³·K), conductivity 79.2 J/(cm·h·K))"}},
      {{"--soil", "peat-dry", "--capacity", "1"},
       {"soil: peat-dry, --capacity given (capacity 1 J/(cm³·K), conductivity 2.16"}},
      {{"--theta", "0", "--dt-factor", "1.2", "--days", "1"},
       {"stable in theory: no: θ = 0 needs r <= 1/(2·(1 - 2θ)) = 0.5, and r = 0.6\n"}},
      {{"--theta", "0.25", "--boundary", "textbook"},
       {"stable in theory: yes: θ = 0.25 needs r <= 1/(2·(1 - 2θ)) = 1, and r = 1\n",
        "textbook boundary treatment"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options[0] + " " + c.options[1]);
    const TempDir tmp;
    std::vector<std::string> argv = {soillab, "run", "--dir", "out"};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    const auto result = run_program(argv, tmp.path);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    for (const auto& text : c.said) {
      EXPECT_NE(result.out.find(text), std::string::npos) << text << "\nin\n" << result.out;
    }
    EXPECT_TRUE(is_png(tmp.path / "out" / "report.png"));
  }
}

// soils.csv against the formulas, worked here on their own: diffusivity
// λ/Cv, damping depth sqrt(2κ/ω), amplitude 10·exp(−10/zd), lag (10/zd)/ω,
// with ω = 3.14/12; and the textbook's values converted by hand.
TEST(Soils, TableHoldsTheConvertedValuesAndTheirWave) {
  const TempDir tmp;
  const auto result = run_program({soillab, "soils", "--dir", "soils"}, tmp.path);
  ASSERT_TRUE(result.finished);
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_TRUE(is_png(tmp.path / "soils" / "soils.png"));

  const auto lines = split(read_file(tmp.path / "soils" / "soils.csv"), '\n');
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0],
            "name,capacity_J_cm3K,conductivity_J_cmhK,diffusivity_cm2_h,damping_depth_cm,"
            "amplitude_10cm_C,lag_10cm_h");
  std::map<std::string, std::vector<double>> rows;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const auto fields = split(lines[k], ',');
    ASSERT_EQ(fields.size(), 7u) << lines[k];
    std::vector<double> values;
    for (std::size_t f = 1; f < fields.size(); ++f) {
      values.push_back(std::stod(fields[f]));
    }
    rows[fields[0]] = values;
    // The soil shows in the console table too.
    EXPECT_NE(result.out.find(fields[0] + " "), std::string::npos) << fields[0];
  }
  // The published values: capacity in MJ/(m³·K) = J/(cm³·K), conductivity
  // in W/(m·K), which times 36 is J/(cm·h·K).
  const std::map<std::string, std::pair<double, double>> textbook = {
      {"reference", {1.7, 12.0}},
      {"sand-dry", {1.28, 0.30 * 36}},
      {"sand-saturated", {2.96, 2.20 * 36}},
      {"clay-dry", {1.42, 0.25 * 36}},
      {"clay-saturated", {3.10, 1.58 * 36}},
      {"peat-dry", {0.58, 0.06 * 36}},
      {"peat-saturated", {4.02, 0.50 * 36}}};
  ASSERT_EQ(rows.size(), textbook.size());
  const double w = 3.14 / 12;
  for (const auto& [name, properties] : textbook) {
    SCOPED_TRACE(name);
    ASSERT_EQ(rows.count(name), 1u);
    const auto& v = rows[name];
    EXPECT_NEAR(v[0], properties.first, 1e-12);
    EXPECT_NEAR(v[1], properties.second, 1e-12 * properties.second);
    const double kappa = properties.second / properties.first;
    const double zd = std::sqrt(2 * kappa / w);
    EXPECT_NEAR(v[2], kappa, 1e-9);
    EXPECT_NEAR(v[3], zd, 1e-9);
    EXPECT_NEAR(v[4], 10 * std::exp(-10 / zd), 1e-9);
    EXPECT_NEAR(v[5], 10 / zd / w, 1e-9);
  }
  // Spot values worked by hand: the reference soil's wave at 10 cm.
  EXPECT_NEAR(rows["reference"][3], 7.345, 0.001);
  EXPECT_NEAR(rows["reference"][4], 2.56, 0.01);
  EXPECT_NEAR(rows["reference"][5], 5.20, 0.01);
}

// Bad input: one line on standard error that names the option (or word),
// quotes what was given and says what it accepts; exit status 2, and nothing
// written: no runs/ directory and no --dir directory.
TEST(BadInput, RefusedWithOneLineAndNothingWritten) {
  const std::string commands =
      "the commands are run, soils, stability, convergence, compare, fit, network or page";
  const std::string soils =
      "a built-in soil: reference, sand-dry, sand-saturated, clay-dry, clay-saturated, peat-dry "
      "or peat-saturated";
  struct Case {
    std::vector<std::string> args;
    std::string said;  // the whole line after "soillab: "
  };
  const Case cases[] = {
      {{}, "no command given; " + commands + " (soillab --help)"},
      {{"simulate"}, "unknown command simulate; " + commands},
      {{"run", "--speed", "3"}, "unknown option --speed; soillab run --help lists the options"},
      {{"run", "extra"}, "unexpected argument extra; soillab run --help lists the options"},
      {{"soils", "--theta", "0.5"},
       "unknown option --theta; soillab soils --help lists the options"},
      {{"run", "--theta"}, "--theta: missing value; give a number from 0 to 1"},
      {{"run", "--soil"}, "--soil: missing value; give " + soils},
      {{"run", "--theta", "abc"}, "--theta: \"abc\" is not a number from 0 to 1"},
      {{"run", "--theta", "nan"}, "--theta: \"nan\" is not a number from 0 to 1"},
      {{"run", "--capacity", "inf"}, "--capacity: \"inf\" is not a number above 0"},
      {{"run", "--conductivity", "-inf"}, "--conductivity: \"-inf\" is not a number above 0"},
      {{"run", "--days", "1e999"}, "--days: \"1e999\" is not a number above 0"},
      {{"run", "--dz", "0x1"}, "--dz: \"0x1\" is not a number above 0"},
      {{"run", "--theta", "1.5"}, "--theta: \"1.5\" is not a number from 0 to 1"},
      {{"run", "--theta", "-0.1"}, "--theta: \"-0.1\" is not a number from 0 to 1"},
      {{"run", "--capacity", "0"}, "--capacity: \"0\" is not a number above 0"},
      {{"run", "--conductivity", "-12"}, "--conductivity: \"-12\" is not a number above 0"},
      {{"run", "--dt-factor", "0"}, "--dt-factor: \"0\" is not a number above 0"},
      {{"run", "--dz", "0"}, "--dz: \"0\" is not a number above 0"},
      {{"run", "--depth", "-30"}, "--depth: \"-30\" is not a number above 0"},
      {{"run", "--days", "0"}, "--days: \"0\" is not a number above 0"},
      {{"run", "--soil", "loam"}, "--soil: \"loam\" is not " + soils},
      {{"run", "--boundary", "sideways"},
       "--boundary: \"sideways\" is not a boundary treatment: soiltemp or textbook"},
      {{"run", "--dz", "40"},
       "--depth / --dz: 30 cm / 40 cm gives 0 interior nodes; it must give 1 to 100000000"},
      {{"run", "--depth", "3e8", "--dz", "2"},
       "--depth / --dz: 3e+08 cm / 2 cm gives 1.5e+08 interior nodes; it must give 1 to "
       "100000000"},
      {{"run", "--dt-factor", "1e-5"},
       "--days / --dt-factor / --dz / --conductivity / --capacity: the run would take about "
       "2.54118e+07 steps of 2.83333e-06 h, more than 10000000; use a longer time step or fewer "
       "--days"},
      // Too large a spacing for the step, though the grid has 10 nodes: the
      // grid's options are named, not the soil's.
      {{"run", "--depth", "1e308", "--dz", "1e307"},
       "--depth / --dz: 1e+308 cm / 1e+307 cm gives a node spacing too large to step (its "
       "square is inf)"},
      {{"run", "--dt-factor", "1e308", "--dz", "30"},
       "--dt-factor: 1e+308 times dz² = 900 cm² is too large to step"},
      {{"run", "--conductivity", "1e300", "--capacity", "1e-300"},
       "--conductivity / --capacity: 1e+300 / 1e-300 gives a diffusivity of inf cm²/h, too "
       "extreme to step"},
      {{"run", "--theta", "0.5", "--theta", "0.6"}, "--theta: given more than once"},
      {{"run", "--gif", "--gif"}, "--gif: given more than once"},
      {{"run", "--gif=banana"}, "--gif: \"banana\" is not allowed; it takes no value"},
      {{"soils", "--dir", "a", "--dir", "b"}, "--dir: given more than once"},
      {{"run", "--dir", ""}, "--dir: \"\" is not a directory path"},
      {{"run", "--theta", "2", "--dir", "wanted"}, "--theta: \"2\" is not a number from 0 to 1"},
      {{"soils", "--dir", "wanted", "more"},
       "unexpected argument more; soillab soils --help lists the options"},
      {{"stability", "--theta", "0.5"},
       "unknown option --theta; soillab stability --help lists the options"},
      {{"convergence", "--theta", "0.5,1.5", "--dir", "wanted"},
       "--theta: \"1.5\" is not a number from 0 to 1"},
      {{"convergence", "--theta", "0.5,nan"}, "--theta: \"nan\" is not a number from 0 to 1"},
      {{"convergence", "--theta"},
       "--theta: missing value; give a list of numbers from 0 to 1, separated by commas"},
      {{"convergence", "--theta", "0.5", "--theta", "1", "--dir", "wanted"},
       "--theta: given more than once"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {soillab};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string shown;
    for (const auto& arg : c.args) {
      shown += "'" + arg + "' ";
    }
    SCOPED_TRACE(shown);
    const TempDir tmp;
    const auto result = run_program(argv, tmp.path, {}, std::chrono::seconds{20});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "soillab: " + c.said + "\n");
    EXPECT_EQ(written_entries(tmp.path), "");
  }
}

// --version prints the name and the project's version, and nothing else.
TEST(Version, NameAndProjectVersion) {
  const TempDir tmp;
  const auto result = run_program({soillab, "--version"}, tmp.path);
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, std::string("soillab ") + SOIL_VERSION + "\n");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(written_entries(tmp.path), "");
}

// Failures while running: one line naming the file and the reason, status 1.
TEST(Failure, MissingGnuplotOrAnUnusableDirectory) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    const char* said;
  };
  const Case cases[] = {
      {{"run", "--dir", "out"}, {"PATH=/nonexistent"}, "out/report.png: not drawn: gnuplot"},
      {{"soils", "--dir", "out"}, {"PATH=/nonexistent"}, "out/soils.png: not drawn: gnuplot"},
      {{"stability", "--dir", "out"},
       {"PATH=/nonexistent"},
       "out/stability.png: not drawn: gnuplot"},
      {{"convergence", "--dir", "out"},
       {"PATH=/nonexistent"},
       "out/convergence.png: not drawn: gnuplot"},
      {{"run", "--dir", "plain-file/out"}, {}, "plain-file/out: cannot create directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.said);
    const TempDir tmp;
    write_file(tmp.path / "plain-file", "not a directory\n");
    std::vector<std::string> argv = {soillab};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto result = run_program(argv, tmp.path, c.env, std::chrono::seconds{30});
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(c.said), std::string::npos) << result.err;
  }
}

}  // namespace
