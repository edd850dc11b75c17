// Names and data never run as commands: a run directory, a case's title, a
// logger's station and a record's file name that try every way into a
// gnuplot script are drawn as written where they are shown, and nothing
// they try to run runs.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "model/waves.hpp"
#include "plotting/gnuplot_script.hpp"
#include "support/files.hpp"
#include "support/process_helpers.hpp"

namespace {

namespace fs = std::filesystem;

const std::string soillab = SOILLAB_PROGRAM;
const std::string soilview = SOILVIEW_PROGRAM;

// A name a file may have that tries to end a gnuplot string or command, run
// a shell command by backquotes or system() and expand a macro; and the
// characters gnuplot's enhanced text would otherwise take as markup.
const std::string hostile = "it's \"x\" `touch PWNED` @m $HOME {b}_^&; system('touch PWNED')";

// text as a JSON string's content.
std::string json_escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    out += c == '"'    ? std::string("\\\"")
           : c == '\\' ? std::string("\\\\")
           : c == '\n' ? std::string("\\n")
                       : std::string(1, c);
  }
  return out;
}

// Replaces the title a case.json holds.
void retitle(const fs::path& case_json, const std::string& title) {
  std::string text = read_file(case_json);
  const std::size_t key = text.find("\"title\": \"");
  ASSERT_NE(key, std::string::npos) << text;
  const std::size_t from = key + 10;
  const std::size_t end = text.find("\"\n", from);
  ASSERT_NE(end, std::string::npos) << text;
  write_file(case_json, text.substr(0, from) + json_escaped(title) + text.substr(end));
}

// Eight days hourly at 5, 10 and 20 cm, as a TOA5 logger writes them, with
// the station's name as given (quotes doubled, as CSV quotes them), and in
// each sensor's column name after its depth.
std::string toa5_record(const std::string& station) {
  std::string quoted;
  for (const char c : station) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  const auto column = [&](const char* depth) {
    return "\"T" + std::string(depth) + "cm " + quoted + "\"";
  };
  // Appended piece by piece: g++ 12 warns wrongly on "literal" + string.
  std::string text = "\"TOA5\",\"";
  text += quoted;
  text += "\",\"CR1000\",\"1\",\"OS\",\"CPU:x.CR1\",\"1\",\"Hourly\"\n\"TIMESTAMP\",\"RECORD\",";
  text += column("5") + "," + column("10") + "," + column("20") + "\n";
  text += "\"TS\",\"RN\",\"Deg C\",\"Deg C\",\"Deg C\"\n\"\",\"\",\"Avg\",\"Avg\",\"Avg\"\n";
  const double omega = angular_frequency(24);
  const double k = std::sqrt(omega / (2 * 6.0));  // κ = 6 cm²/h
  for (int h = 0; h < 8 * 24; ++h) {
    char time[40];
    std::snprintf(time, sizeof time, "\"2016-06-%02d %02d:00:00\",%d", 1 + h / 24, h % 24, h);
    text += time;
    for (const double z : {5.0, 10.0, 20.0}) {
      text += ',';
      text += std::to_string(15 + 8 * std::exp(-k * z) * std::cos(omega * h - k * z));
    }
    text += "\n";
  }
  return text;
}

bool anything_ran(const fs::path& dir) {
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.path().filename() == "PWNED") return true;
  }
  return false;
}

void expect_drawn(const fs::path& picture) {
  EXPECT_EQ(read_file(picture).rfind("\x89PNG", 0), 0u) << picture;
}

// Where a text is shown in a script it stands inside an inert string, its
// quotes doubled and its control characters made spaces, and nowhere as it
// came.
void expect_shown_inert(const fs::path& script, const std::string& text) {
  const std::string gp = read_file(script);
  const std::string literal = gnuplot_string(text);
  EXPECT_NE(gp.find(literal.substr(1, literal.size() - 2)), std::string::npos) << script;
  EXPECT_EQ(gp.find(text), std::string::npos) << script;
}

TEST(HostileText, NamesAndDataAreDrawnAsWrittenAndNeverRun) {
  const TempDir tmp;
  // A soilview run in a directory of that name: its report, and compare
  // names it by its directory (it has no case.json).
  const auto viewed = run_program({soilview, "--no-live", "--dir", hostile}, tmp.path);
  ASSERT_EQ(viewed.exit_code, 0) << viewed.err;
  expect_drawn(tmp / hostile / "report.png");
  // A soillab run whose case.json was given that title, with a second line.
  ASSERT_EQ(run_program({soillab, "run", "--dir", "titled"}, tmp.path).exit_code, 0);
  retitle(tmp / "titled" / "case.json", hostile + "\nsecond line");
  const auto compared =
      run_program({soillab, "compare", hostile, "titled", "--dir", "c"}, tmp.path);
  ASSERT_EQ(compared.exit_code, 0) << compared.err;
  expect_drawn(tmp / "c" / "compare.png");
  expect_shown_inert(tmp / "c" / "compare.gp", hostile);
  expect_shown_inert(tmp / "c" / "compare.gp", "titled: " + hostile + "\nsecond line");
  // Every study drawn into a directory of that name.
  const std::pair<std::string, std::string> studies[] = {{"run", "report.png"},
                                                         {"soils", "soils.png"},
                                                         {"stability", "stability.png"},
                                                         {"convergence", "convergence.png"}};
  for (const auto& [study, picture] : studies) {
    const auto drawn = run_program({soillab, study, "--dir", hostile + study}, tmp.path);
    ASSERT_EQ(drawn.exit_code, 0) << drawn.err;
    expect_drawn(tmp / (hostile + study) / picture);
  }
  // A logger file of that name from a station of that name, whose sensors'
  // columns carry it too.
  write_file(tmp / (hostile + ".dat"), toa5_record(hostile));
  const auto fitted = run_program({soillab, "fit", hostile + ".dat", "--dir", "f"}, tmp.path);
  ASSERT_EQ(fitted.exit_code, 0) << fitted.err;
  expect_drawn(tmp / "f" / "fit.png");
  expect_shown_inert(tmp / "f" / "fit.gp", hostile);
  EXPECT_FALSE(anything_ran(tmp.path));
}

}  // namespace
