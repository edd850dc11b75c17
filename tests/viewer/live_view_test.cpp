#include "viewer/live_view.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "files/whole_file.hpp"
#include "plotting/gnuplot_pipe.hpp"
#include "support/files.hpp"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// text without its ANSI escape sequences.
std::string visible(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\033') {
      i = text.find_first_of("ABCDHJKm", i);
      if (i == std::string::npos) {
        break;
      }
    } else {
      out += text[i];
    }
  }
  return out;
}

// Characters a terminal shows for UTF-8 text.
std::size_t width(const std::string& text) {
  std::size_t count = 0;
  for (const char c : text) {
    count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

// soiltemp's step 21 (t = 11.9 h): the closed form, the numerical side a little late.
StepRecord step_21() {
  StepRecord step;
  step.step = 21;
  step.time_h = 11.9;
  for (int i = 1; i <= 14; ++i) {
    const double z = 2.0 * i - 1;
    const auto wave = [z](double t) {
      return 20 + 10 * std::exp(-z / 7.35) * std::sin(3.14 / 12 * t - z / 7.35);
    };
    step.rows.push_back({z, wave(11.7), wave(11.9)});
  }
  return step;
}

// On a terminal the frame is: the status line (with the legend) on row 1,
// the title on row 2, and the chart from row 3 to the last row: gnuplot's
// form feed before the chart and the line feed after the status text each
// move one row down from row 1, where the printed text leaves the cursor.
TEST(LiveFrame, FillsTheTerminalWithAChartAndKeepsTheLegendOutOfIt) {
  if (!gnuplot_is_available()) {
    GTEST_SKIP() << "gnuplot is not on PATH";
  }
  char dir_template[] = "/tmp/live_view_test_XXXXXX";
  ASSERT_NE(::mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  const TerminalSize sizes[] = {{80, 24}, {120, 40}, {50, 14}};
  for (const TerminalSize size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    const std::string script = "set output 'chart.txt'\n" + live_setup_commands() +
                               "set print 'status.txt'\n" +
                               live_frame_commands(step_21(), size, 128, true);
    ASSERT_EQ(write_whole_file(dir + "/frame.gp", script, 0666), "");
    ASSERT_EQ(run_gnuplot_script(dir, "frame.gp", std::chrono::seconds{30}), "");

    const std::string status = read_file(dir + "/status.txt");
    ASSERT_EQ(status.rfind("\033[1;1H\n"), status.size() - 7) << visible(status);
    const auto row_2 = status.find("\033[2;1H");
    ASSERT_NE(row_2, std::string::npos);
    const std::string status_row = visible(status.substr(0, row_2));
    const std::string title_row = visible(status.substr(row_2, status.size() - 7 - row_2));
    EXPECT_LE(width(status_row), static_cast<std::size_t>(size.columns)) << status_row;
    EXPECT_LE(width(title_row), static_cast<std::size_t>(size.columns)) << title_row;
    // The legend: each name in its curve's colour (bright red, bright blue).
    for (const auto& [colour, name] :
         {std::pair{"\033[1;31m", "numerical"}, std::pair{"\033[1;34m", "closed form"}}) {
      const auto coloured = status.find(colour);
      const auto named = status.find(name);
      ASSERT_NE(coloured, std::string::npos) << name;
      EXPECT_GT(named, coloured) << name;
      EXPECT_GT(status.find('\033', coloured + 1), named) << name;
    }
    EXPECT_NE(title_row.find("day 1, 11:54"), std::string::npos) << title_row;

    std::string chart = read_file(dir + "/chart.txt");
    ASSERT_EQ(chart.substr(0, 1), "\f");
    std::vector<std::string> lines;
    std::istringstream in(visible(chart.substr(1)));
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(size.rows - 2));
    EXPECT_NE(lines.front().find("0 +---"), std::string::npos) << lines.front();
    EXPECT_NE(lines.back().find("temperature (°C)"), std::string::npos) << lines.back();
    std::string all;
    for (const auto& line : lines) {
      EXPECT_LE(width(line), static_cast<std::size_t>(size.columns)) << line;
      EXPECT_NE(line.find_first_not_of(' '), std::string::npos) << "an empty row";
      all += line + '\n';
    }
    EXPECT_NE(all.find("depth"), std::string::npos) << all;
    EXPECT_NE(all.find("(cm)"), std::string::npos) << all;
    EXPECT_EQ(all.find("numerical"), std::string::npos) << all;
    EXPECT_EQ(all.find("closed form"), std::string::npos) << all;
  }
  std::filesystem::remove_all(dir);
}

// Up to three of the simulation's lines below the chart, one even on a
// terminal too small to spare a row.
TEST(SaidLines, TakeAsManyRowsAsTheTerminalSpares) {
  struct Case {
    std::size_t kept;
    int terminal_rows;
    int shown;
  };
  const Case cases[] = {{0, 24, 0}, {1, 24, 1}, {2, 24, 2}, {5, 24, 3},
                        {5, 18, 3}, {5, 17, 2}, {5, 16, 1}, {5, 8, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(said_rows(c.kept, c.terminal_rows), c.shown)
        << c.kept << " lines on " << c.terminal_rows << " rows";
  }
}

// gnuplot prints the lines on the rows just above the last, which stays
// free (a line feed there would scroll the chart away), each cut one column
// short of the width so that it never wraps, quotes and all.
TEST(SaidLines, ArePrintedAboveTheLastRowWithoutWrapping) {
  if (!gnuplot_is_available()) {
    GTEST_SKIP() << "gnuplot is not on PATH";
  }
  const TempDir dir;
  const std::vector<SaidLine> lines = {{"it's 'odd'", 1, 1}, {"°C " + std::string(40, 'x'), 3, 2}};
  const std::string script = "set encoding utf8\nset print 'said.txt'\n" +
                             said_lines_commands(lines, TerminalSize{30, 20});
  ASSERT_EQ(write_whole_file((dir / "said.gp").string(), script, 0666), "");
  ASSERT_EQ(run_gnuplot_script(dir.path.string(), "said.gp", std::chrono::seconds{30}), "");
  EXPECT_EQ(read_file((dir / "said.txt").string()),
            "\033[18;1H\033[2Kit's 'odd'\n"
            "\033[19;1H\033[2K°C " +
                std::string(26, 'x') + "\n");
}

}  // namespace
