#include "plotting/report.hpp"
#include "plotting/history_file.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "files/whole_file.hpp"
#include "plotting/gnuplot_pipe.hpp"
#include "support/files.hpp"
#include "support/steps.hpp"
#include "text/numbers.hpp"

namespace {

TEST(HistoryCsv, HasTheHeaderAndOneRowPerStepAndDepthInFullPrecision) {
  const std::vector<StepRecord> steps = {
      step_with(1, 0.566667, {{1, 20.338, 20.1059}, {3, 18.3738, 18.2902}}, 0),
      step_with(2, 1.13333, {{1, 0.1 + 0.2, -3.5}, {3, 1e-7, 1e21}}, 0),
  };
  EXPECT_EQ(history_csv(steps),
            "step,time_h,depth_cm,numerical_C,closed_form_C\n"
            "1,0.566667,1,20.338,20.1059\n"
            "1,0.566667,3,18.3738,18.2902\n"
            "2,1.13333,1,0.30000000000000004,-3.5\n"
            "2,1.13333,3,1e-07,1e+21\n");
}

// A run whose soils hold water adds each node's ice content, and soillab
// compare reads it back; a dry run's file (above) has no such column.
TEST(HistoryCsv, AWetRunsIceIsWrittenAndReadBack) {
  const std::vector<StepRecord> steps = {
      step_with(1, 2, {{1, -0.5, 1.5, 0.125}, {3, 0, 2, 0.0625}}, 0)};
  const std::string text = history_csv(steps);
  EXPECT_EQ(text,
            "step,time_h,depth_cm,numerical_C,closed_form_C,ice_content\n"
            "1,2,1,-0.5,1.5,0.125\n"
            "1,2,3,0,2,0.0625\n");
  const TempDir tmp;
  write_file(tmp.path / "history.csv", text);
  std::vector<StepRecord> read;
  ASSERT_EQ(read_history((tmp.path / "history.csv").string(), read), "");
  ASSERT_EQ(read.size(), 1u);
  ASSERT_EQ(read[0].rows.size(), 2u);
  EXPECT_EQ(read[0].rows[1].ice, 0.0625);
  write_file(tmp.path / "short.csv", text.substr(0, text.find('\n') + 1) + "1,2,1,-0.5,1.5\n");
  EXPECT_EQ(read_history((tmp.path / "short.csv").string(), read),
            (tmp.path / "short.csv").string() + ":2: expected 6 fields, found 5");
}

// A run that overflowed writes empty cells where its numbers are inf or
// nan (R and spreadsheets read those words as text), and reading it back,
// as soillab compare does, says the run blew up, as it does for the words
// older files hold.
TEST(HistoryCsv, ABlownUpRunWritesEmptyCellsAndIsRefusedOnReading) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<StepRecord> steps = {step_with(1, 2, {{1, 3, 4}, {3, -inf, std::nan("")}}, 0)};
  const std::string text = history_csv(steps);
  EXPECT_EQ(text,
            "step,time_h,depth_cm,numerical_C,closed_form_C\n"
            "1,2,1,3,4\n"
            "1,2,3,,\n");
  const TempDir tmp;
  const std::string header = text.substr(0, text.find('\n') + 1);
  for (const auto& [row, says] : std::vector<std::pair<std::string, std::string>>{
           {"1,2,3,,", "the run blew up (an empty cell)"},
           {"1,2,3,5,", "the run blew up (an empty cell)"},
           {"1,2,3,-inf,4", "the run blew up (-inf)"},
           {"1,2,3,x,4", "\"x\" is not a number"},
           {"1,,3,5,4", "\"\" is not a number"},
           {"", "an empty line"}}) {
    std::string file = header;
    file.append("1,2,1,3,4\n").append(row).append("\n");
    write_file(tmp.path / "history.csv", file);
    std::vector<StepRecord> read;
    EXPECT_EQ(read_history((tmp.path / "history.csv").string(), read).find(":3: " + says),
              (tmp.path / "history.csv").string().size())
        << row;
  }
}

TEST(DayAndHour, CountsDaysFromOneAndRoundsToTheMinute) {
  EXPECT_EQ(day_and_hour(0), "day 1, 00:00");
  EXPECT_EQ(day_and_hour(0.566667), "day 1, 00:34");
  EXPECT_EQ(day_and_hour(23.999), "day 2, 00:00");
  EXPECT_EQ(day_and_hour(38.5333), "day 2, 14:32");
  EXPECT_EQ(day_and_hour(72.5333), "day 4, 00:32");
  // Times no run reaches are not converted to integers that cannot hold them.
  EXPECT_EQ(day_and_hour(1e300), "day ?");
  EXPECT_EQ(day_and_hour(-1), "day ?");
  EXPECT_EQ(day_and_hour(std::nan("")), "day ?");
}

TEST(ReportScript, NamesNoDayItCannotCount) {
  const std::vector<StepRecord> steps = {step_with(1, 1e300, {{1, 20, 20}}, 0)};
  EXPECT_NE(report_script(steps, "out.png").find("Profiles of day ?"), std::string::npos);
}

// Steps every half hour from first_h to last_h, 14 depths each.
std::vector<StepRecord> steps_between(double first_h, double last_h) {
  std::vector<StepRecord> steps;
  const int count = static_cast<int>(std::lround((last_h - first_h) / 0.5)) + 1;
  for (int k = 0; k < count; ++k) {
    const double time = first_h + 0.5 * k;
    std::vector<ProfileRow> rows;
    for (int i = 1; i <= 14; ++i) {
      rows.push_back({2.0 * i - 1, 20.0 + 0.1 * i, 20.0 - 0.1 * i});
    }
    steps.push_back(step_with(static_cast<int>(steps.size()) + 1, time, rows, 0));
  }
  return steps;
}

// The lines of the inline data block name in script.
std::vector<std::string> data_block(const std::string& script, const std::string& name) {
  std::vector<std::string> lines;
  const auto start = script.find(name + " << EOD\n");
  if (start == std::string::npos) {
    return lines;
  }
  std::istringstream in(script.substr(start + name.size() + 8));
  for (std::string line; std::getline(in, line) && line != "EOD";) {
    lines.push_back(line);
  }
  return lines;
}

TEST(ReportScript, ShowsTheDayThatHoldsTheSteps) {
  struct DayCase {
    const char* name;
    double first_h, last_h;
    const char* title;       // the first panel's day
    const char* first_hour;  // the label of its first profile
  };
  const DayCase cases[] = {
      {"whole run", 0.5, 72.5, "Profiles of day 3 ", "'00:00'"},
      {"joined during the last whole day", 60.0, 72.5, "Profiles of day 3 ", "'12:00'"},
      {"joined after the last whole day", 72.5, 74.0, "Profiles of day 4 ", "'00:30'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = report_script(steps_between(c.first_h, c.last_h), "out.png");
    EXPECT_NE(script.find(c.title), std::string::npos);
    const auto first_profile = script.find("$profiles index 0 using 2:1");
    ASSERT_NE(first_profile, std::string::npos);
    const std::string plot_line =
        script.substr(first_profile, script.find('\n', first_profile) - first_profile);
    EXPECT_NE(plot_line.find("title " + std::string(c.first_hour)), std::string::npos) << plot_line;
    // The envelope is built from the day's steps, not from empty rows.
    const auto envelope = data_block(script, "$envelope");
    ASSERT_EQ(envelope.size(), 28u);
    for (const auto& line : envelope) {
      EXPECT_NE(line.rfind("0 ", 0), 0u) << line;
    }
  }
}

TEST(ReportScript, DrawsThreePanelsFromTheRunsOwnData) {
  std::vector<StepRecord> steps;
  for (int k = 1; k <= 60; ++k) {
    std::vector<ProfileRow> rows;
    for (int i = 1; i <= 14; ++i) {
      rows.push_back({2.0 * i - 1, 20.0 + 0.01 * k, 20.0});
    }
    steps.push_back(step_with(k, 0.5 * k, rows, 0));
  }
  const std::string script = report_script(steps, "out.png");
  EXPECT_NE(script.find("set output 'out.png'"), std::string::npos);
  EXPECT_NE(script.find("set multiplot"), std::string::npos);
  std::size_t plots = 0;
  for (std::size_t at = script.find("\nplot "); at != std::string::npos;
       at = script.find("\nplot ", at + 1)) {
    ++plots;
  }
  EXPECT_EQ(plots, 3u);
  // The largest difference, 0.6 °C at the last step, sets a symmetric colour range.
  EXPECT_NE(script.find("set cbrange [-0.6"), std::string::npos);
}

// count steps of dt_h over nodes written nodes dz_cm apart, the first half
// a cell down: the daily wave, with the numerical side a little late.
std::vector<StepRecord> wave_run(int count, double dt_h, int nodes, double dz_cm) {
  constexpr double omega = 3.14 / 12, damping_cm = 7.35;
  const auto wave = [](double z, double t) {
    return 20 + 10 * std::exp(-z / damping_cm) * std::sin(omega * t - z / damping_cm);
  };
  std::vector<StepRecord> steps;
  for (int k = 1; k <= count; ++k) {
    const double time = k * dt_h;
    std::vector<ProfileRow> rows;
    for (int i = 1; i <= nodes; ++i) {
      const double z = (i - 0.5) * dz_cm;
      rows.push_back({z, wave(z, time - 0.2), wave(z, time)});
    }
    steps.push_back(step_with(k, time, rows, 0));
  }
  return steps;
}

// The commands of the panel whose title starts with title: from that line
// to the end of its plot command.
std::string panel(const std::string& script, const std::string& title) {
  auto from = script.find("set title \"" + title);
  if (from == std::string::npos) {
    from = script.find("set title '" + title);
  }
  if (from == std::string::npos) {
    return {};
  }
  auto end = script.find("\nplot ", from);
  // A plot command goes on over lines that end in a backslash.
  do {
    end = script.find('\n', end + 1);
  } while (end != std::string::npos && script[end - 1] == '\\');
  return script.substr(from, end - from);
}

// Every title of the items of the plot command in text, in order.
std::vector<std::string> item_titles(const std::string& text) {
  std::vector<std::string> titles;
  for (auto at = text.find(" title ", text.find("\nplot ")); at != std::string::npos;
       at = text.find(" title ", at + 1)) {
    const char quote = text[at + 7];
    const auto close = text.find(quote, at + 8);
    titles.push_back(text.substr(at + 8, close - at - 8));
  }
  return titles;
}

TEST(ReportScript, DepthAxesEndWhereTheDeepestCellEnds) {
  struct Grid {
    const char* name;
    int nodes;
    double dz_cm;
    double bottom_cm;  // the deepest node plus half a cell
  };
  const Grid grids[] = {
      {"soiltemp's grid", 14, 2.0, 28.0},
      {"dz = 1 cm", 29, 1.0, 29.0},
      {"dz = 0.5 cm, deeper", 100, 0.5, 50.0},
      {"a single written depth", 1, 2.0, 2.0},
  };
  for (const auto& g : grids) {
    SCOPED_TRACE(g.name);
    const std::string script = report_script(wave_run(40, 0.5, g.nodes, g.dz_cm), "out.png");
    const std::string range = "set yrange [" + exact_number(g.bottom_cm) + ":0]";
    EXPECT_NE(panel(script, "Profiles of").find(range), std::string::npos);
    EXPECT_NE(panel(script, "Numerical minus").find(range), std::string::npos);
    EXPECT_EQ(column_bottom_cm(wave_run(1, 0.5, g.nodes, g.dz_cm)[0].rows), g.bottom_cm);
  }
}

TEST(ReportScript, SeriesShowTheWrittenDepthsNearestOneFiveNineAndFifteenCentimetres) {
  struct Grid {
    const char* name;
    int nodes;
    double dz_cm;
    std::vector<std::string> titles;
  };
  const Grid grids[] = {
      {"soiltemp's grid", 14, 2.0, {"1 cm", "5 cm", "9 cm", "15 cm"}},
      // Nodes at 0.5, 1.5, …: each target lies between two; the shallower wins.
      {"dz = 1 cm", 29, 1.0, {"0.5 cm", "4.5 cm", "8.5 cm", "14.5 cm"}},
      // Labelled with the depth itself, not with (i - 0.5)·dz's last digits.
      {"dz = 0.7 cm", 40, 0.7, {"1.05 cm", "5.25 cm", "8.75 cm", "15.05 cm"}},
      {"a column of 3 written nodes", 3, 2.0, {"1 cm", "5 cm"}},
      {"a single written depth", 1, 2.0, {"1 cm"}},
  };
  for (const auto& g : grids) {
    SCOPED_TRACE(g.name);
    const std::string script = report_script(wave_run(40, 0.5, g.nodes, g.dz_cm), "out.png");
    EXPECT_EQ(item_titles(panel(script, "Temperature against time")), g.titles);
  }
}

TEST(ReportScript, ProfilesOfTheDayHaveDistinctColoursAndTheRangeIsAProperKeyEntry) {
  struct Run {
    const char* name;
    std::vector<StepRecord> steps;
    std::size_t profiles;
  };
  const Run runs[] = {
      {"soiltemp's run", wave_run(128, 17.0 / 30, 14, 2.0), 8},
      // Steps of 5 h: the nearest step to each 3-hour mark, each drawn once.
      {"steps of 5 h", wave_run(20, 5.0, 14, 2.0), 5},
      {"steps of 7.5 h", wave_run(20, 7.5, 14, 2.0), 4},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const std::string profiles = panel(report_script(run.steps, "out.png"), "Profiles of");
    std::vector<std::string> colours;
    for (auto at = profiles.find("using 2:1 with linespoints"); at != std::string::npos;
         at = profiles.find("using 2:1 with linespoints", at + 1)) {
      const auto colour = profiles.find("rgb '", at) + 5;
      colours.push_back(profiles.substr(colour, profiles.find('\'', colour) - colour));
    }
    EXPECT_EQ(colours.size(), run.profiles);
    EXPECT_EQ(std::set<std::string>(colours.begin(), colours.end()).size(), colours.size());

    // The key lists the times of day first, then the range, named as such.
    const std::vector<std::string> titles = item_titles(profiles);
    ASSERT_EQ(titles.size(), run.profiles + 2);
    for (std::size_t k = 0; k < run.profiles; ++k) {
      EXPECT_EQ(titles[k].size(), 5u) << titles[k];
      EXPECT_EQ(titles[k][2], ':') << titles[k];
    }
    EXPECT_EQ(titles[run.profiles], "day's range");
    EXPECT_EQ(titles[run.profiles + 1], "closed-form range");
  }
}

TEST(ReportScript, LongRunsAreThinnedWithoutLosingTheLargestDifference) {
  // A year of steps of 0.2 h over 60 nodes, with one outlier.
  std::vector<StepRecord> steps = wave_run(43800, 0.2, 60, 0.5);
  steps[31415].rows[7].numerical_C += 3;
  const double outlier = steps[31415].rows[7].numerical_C - steps[31415].rows[7].closed_form_C;

  const std::string script = report_script(steps, "out.png");
  EXPECT_LT(script.size(), 20'000'000u);
  const auto columns = data_block(script, "$difference");
  std::size_t column_count = 0;
  for (const auto& line : columns) {
    column_count += line.empty() ? 1 : 0;
  }
  EXPECT_GE(column_count, 1000u);
  EXPECT_LE(column_count, 1500u);
  // Per depth at most two rows per sample (its lowest and highest value).
  EXPECT_LE(data_block(script, "$series").size(), 4 * (2 * 1500u + 2));
  EXPECT_NE(
      script.find("set cbrange [" + exact_number(-outlier) + ":" + exact_number(outlier) + "]"),
      std::string::npos);
}

// A deep fine grid: the heat map keeps at most 1,000 depths, evenly apart,
// each the largest difference of its run of depths, so that the outlier
// still sets the colour range (gnuplot's cairo terminal draws nothing for
// an image of hundreds of thousands of rows).
TEST(ReportScript, DeepGridsAreThinnedInDepthWithoutLosingTheLargestDifference) {
  std::vector<StepRecord> steps = wave_run(3, 0.5, 25'000, 0.02);
  steps[1].rows[12'345].numerical_C += 3;
  const double outlier = steps[1].rows[12'345].numerical_C - steps[1].rows[12'345].closed_form_C;
  const std::string script = report_script(steps, "out.png");
  std::vector<double> depths;
  for (const auto& line : data_block(script, "$difference")) {
    if (line.empty()) break;
    depths.push_back(std::stod(line.substr(line.find(' ') + 1)));
  }
  ASSERT_GE(depths.size(), 900u);
  ASSERT_LE(depths.size(), 1000u);
  for (std::size_t k = 2; k < depths.size(); ++k) {
    EXPECT_NEAR(depths[k] - depths[k - 1], depths[1] - depths[0], 1e-9) << k;
  }
  EXPECT_NE(
      script.find("set cbrange [" + exact_number(-outlier) + ":" + exact_number(outlier) + "]"),
      std::string::npos);
}

// What the lab hands its report: count steps of dt_h of a surface wave of
// that period, 10 °C about mean_C, written at every stride-th node (dz_cm
// apart, the first half a cell down) and at the deepest one, with the
// surface, the bottom face and the downward flux through every face; the
// numerical side a little late.
std::vector<StepRecord> lab_run(int count, double dt_h, double period_h, double mean_C, int nodes,
                                double dz_cm, int stride = 1) {
  const double omega = 2 * std::numbers::pi / period_h;
  const double damping_cm = 7.35 * std::sqrt(period_h / 24);
  const auto phase = [&](double z, double t) { return omega * t - z / damping_cm; };
  const auto wave = [&](double z, double t) {
    return mean_C + 10 * std::exp(-z / damping_cm) * std::sin(phase(z, t));
  };
  // −λ·∂T/∂z with λ = 1 W/(m·K), z in m.
  const auto flux = [&](double z, double t) {
    return 100 * 10 / damping_cm * std::exp(-z / damping_cm) *
           (std::sin(phase(z, t)) + std::cos(phase(z, t)));
  };
  const double late_h = period_h / 100;
  std::vector<StepRecord> steps;
  for (int k = 1; k <= count; ++k) {
    const double time = k * dt_h;
    std::vector<ProfileRow> rows;
    for (int i = 1; i <= nodes; i = i == nodes ? nodes + 1 : std::min(i + stride, nodes)) {
      const double z = (i - 0.5) * dz_cm;
      rows.push_back({z, wave(z, time - late_h), wave(z, time)});
    }
    StepRecord step = step_with(k, time, rows, 0);
    step.surface_C = wave(0, time);
    step.bottom_cm = nodes * dz_cm;
    step.bottom_C = wave(step.bottom_cm, time - late_h);
    for (int i = 0; i <= nodes; i = i == nodes ? nodes + 1 : std::min(i + stride, nodes)) {
      step.faces.push_back({i * dz_cm, flux(i * dz_cm, time - late_h), flux(i * dz_cm, time)});
    }
    steps.push_back(step);
  }
  return steps;
}

std::size_t plot_count(const std::string& script) {
  std::size_t plots = 0;
  for (auto at = script.find("\nplot "); at != std::string::npos;
       at = script.find("\nplot ", at + 1)) {
    ++plots;
  }
  return plots;
}

// The colours of the solid items of a panel, in order.
std::vector<std::string> solid_colours(const std::string& panel_text) {
  std::vector<std::string> colours;
  for (auto at = panel_text.find("using 2:1 with linespoints"); at != std::string::npos;
       at = panel_text.find("using 2:1 with linespoints", at + 1)) {
    const auto colour = panel_text.find("rgb '", at) + 5;
    colours.push_back(panel_text.substr(colour, panel_text.find('\'', colour) - colour));
  }
  return colours;
}

// The data block's indices, each a list of lines.
std::vector<std::vector<std::string>> block_indices(const std::string& script,
                                                    const std::string& name) {
  std::vector<std::vector<std::string>> indices(1);
  for (const auto& line : data_block(script, name)) {
    if (!line.empty()) {
      indices.back().push_back(line);
    } else if (!indices.back().empty()) {
      indices.emplace_back();
    }
  }
  if (indices.back().empty()) {
    indices.pop_back();
  }
  return indices;
}

TEST(ReportScript, DrawsZeroDegreesExactlyWhereTheShownTemperaturesCrossIt) {
  std::vector<StepRecord> cold_start = lab_run(144, 0.5, 24, 20, 14, 2.0);
  for (int k = 0; k < 48; ++k) {
    for (auto& row : cold_start[static_cast<std::size_t>(k)].rows) {
      row.numerical_C = -5;
    }
  }
  const struct {
    const char* name;
    std::vector<StepRecord> steps;
    bool in_profiles, in_series;
  } runs[] = {
      {"always warm", lab_run(144, 0.5, 24, 20, 14, 2.0), false, false},
      {"frost at every depth shown", lab_run(144, 0.5, 24, 2, 14, 2.0), true, true},
      // 9.5 ± 10 °C at the surface, ± 8.7 °C at 1 cm: the series stay above 0.
      {"frost at the surface alone", lab_run(144, 0.5, 24, 9.5, 14, 2.0), true, false},
      {"frost on the first day alone", cold_start, false, true},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const std::string script = report_script(run.steps, "out.png");
    const auto has_line = [&script](const char* title) {
      return panel(script, title).find("set label '0 °C'") != std::string::npos;
    };
    EXPECT_EQ(has_line("Profiles of"), run.in_profiles);
    EXPECT_EQ(has_line("Temperature against time"), run.in_series);
    EXPECT_FALSE(has_line("Numerical minus"));
  }
}

TEST(ReportScript, DrawsTheFluxBesideTheProfilesWhenTheStepsHaveIt) {
  const struct {
    const char* name;
    std::vector<StepRecord> steps;
    bool flux;
  } runs[] = {
      {"soilview's steps", wave_run(128, 17.0 / 30, 14, 2.0), false},
      {"the lab's steps", lab_run(128, 17.0 / 30, 24, 20, 14, 2.0), true},
      {"the lab's steps, every other node", lab_run(128, 17.0 / 30, 24, 20, 14, 2.0, 2), true},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const std::string script = report_script(run.steps, "out.png");
    EXPECT_EQ(plot_count(script), run.flux ? 4u : 3u);
    const std::string flux = panel(script, "Heat flux");
    EXPECT_EQ(flux.empty(), !run.flux);
    if (!run.flux) {
      EXPECT_EQ(script.find("$flux"), std::string::npos);
      continue;
    }
    // At the profiles' times, in their colours, from the surface to the bottom face.
    const auto profile_colours = solid_colours(panel(script, "Profiles of"));
    EXPECT_EQ(solid_colours(flux), profile_colours);
    const auto indices = block_indices(script, "$flux");
    ASSERT_EQ(indices.size(), profile_colours.size());
    for (const auto& index : indices) {
      EXPECT_EQ(index.front().substr(0, 2), "0 ");
      EXPECT_EQ(index.back().substr(0, 3), "28 ");
    }
    EXPECT_NE(flux.find("set yrange [28:0]"), std::string::npos);
  }
}

TEST(ReportScript, ProfilesRunFromTheSurfaceToTheBottomFace) {
  // Every other node: the rows alone would put the column's end at 29 cm.
  const std::vector<StepRecord> steps = lab_run(128, 17.0 / 30, 24, 20, 14, 2.0, 2);
  ASSERT_EQ(steps.back().rows.back().depth_cm, 27);
  const std::string script = report_script(steps, "out.png");
  EXPECT_NE(panel(script, "Profiles of").find("set yrange [28:0]"), std::string::npos);
  EXPECT_NE(panel(script, "Numerical minus").find("set yrange [28:0]"), std::string::npos);
  const auto profiles = block_indices(script, "$profiles");
  ASSERT_EQ(profiles.size(), 8u);
  for (const auto& index : profiles) {
    EXPECT_EQ(index.front().substr(0, 2), "0 ");
    // The bottom face's closed form is not known.
    EXPECT_EQ(index.back().substr(0, 3), "28 ");
    EXPECT_EQ(index.back().substr(index.back().size() - 4), " NaN");
  }
  // The range too spans the whole column.
  const auto envelope = data_block(script, "$envelope");
  ASSERT_FALSE(envelope.empty());
  EXPECT_EQ(envelope.front().substr(0, 2), "0 ");
  EXPECT_EQ(envelope.back().substr(0, 2), "0 ");
  EXPECT_EQ(envelope[envelope.size() / 2 - 1].substr(0, 3), "28 ");
}

TEST(ReportScript, ShowsTheLastYearWithItsRangeWhenThePeriodIsAYear) {
  // Two years of steps of 6 h over a 3 m column.
  const double year_h = 8766;
  const std::vector<StepRecord> steps = lab_run(2922, 6, year_h, 5, 30, 10.0);
  ReportOptions options;
  options.period_h = year_h;
  const std::string script = report_script(steps, "out.png", options);
  const std::string profiles = panel(script, "Profiles of");
  EXPECT_NE(profiles.find("Profiles of days 366–731 at the steps nearest every 45.7 days"),
            std::string::npos)
      << profiles;
  const std::vector<std::string> titles = item_titles(profiles);
  ASSERT_EQ(titles.size(), 10u);
  EXPECT_EQ(std::set<std::string>(titles.begin(), titles.begin() + 8).size(), 8u);
  for (std::size_t k = 0; k < 8; ++k) {
    EXPECT_EQ(titles[k].rfind("day ", 0), 0u) << titles[k];
    EXPECT_EQ(titles[k].find(':'), std::string::npos) << titles[k];
  }
  EXPECT_EQ(titles[8], "year's range");
  // A run shorter than the period: its days, not the year's.
  const std::string short_run =
      report_script(lab_run(39, 6, year_h, 5, 30, 10.0), "out.png", options);
  EXPECT_NE(short_run.find("Profiles of days 1–10 "), std::string::npos);

  // Per depth the lowest and highest numerical value over the last year.
  const auto envelope = data_block(script, "$envelope");
  ASSERT_EQ(envelope.size(), 2 * (30 + 2u));
  for (std::size_t i = 0; i < 30; ++i) {
    double low = 1e9, high = -1e9;
    for (const auto& step : steps) {
      if (step.time_h >= year_h) {
        low = std::min(low, step.rows[i].numerical_C);
        high = std::max(high, step.rows[i].numerical_C);
      }
    }
    std::istringstream down(envelope[1 + i]), up(envelope[envelope.size() - 2 - i]);
    double depth_down, low_written, depth_up, high_written;
    down >> depth_down >> low_written;
    up >> depth_up >> high_written;
    EXPECT_EQ(depth_down, steps.back().rows[i].depth_cm);
    EXPECT_EQ(depth_up, depth_down);
    EXPECT_EQ(low_written, low);
    EXPECT_EQ(high_written, high);
  }
}

TEST(ReportScript, TimePanelShowsTheNearestWrittenDepthOfEachChosenOneOnce) {
  const struct {
    const char* name;
    std::vector<double> depths_cm;
    std::vector<std::string> titles;
  } cases[] = {
      {"none chosen", {}, {"1 cm", "5 cm", "9 cm", "15 cm"}},
      // 4 cm lies between 3 and 5 (the shallower wins), 3.2 cm is 3 cm
      // again, and the deepest node is the nearest to 100 cm.
      {"between nodes, twice, below the column", {4, 3.2, 100}, {"3 cm", "27 cm"}},
      {"in the order given", {20.5, 0}, {"21 cm", "1 cm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ReportOptions options;
    options.depths_cm = c.depths_cm;
    const std::string script = report_script(lab_run(96, 0.5, 24, 20, 14, 2.0), "out.png", options);
    EXPECT_EQ(item_titles(panel(script, "Temperature against time")), c.titles);
  }
}

TEST(ReportScript, TimeAxesAreInDaysWhenTheRunSpansMoreThanThree) {
  const struct {
    const char* name;
    std::vector<StepRecord> steps;
    const char* unit;
    const char* column;
    const char* tics;
  } cases[] = {
      {"three days", wave_run(144, 0.5, 14, 2.0), "h", "1", "12"},
      {"soiltemp's three days, to the step past them", wave_run(128, 17.0 / 30, 14, 2.0), "h", "1",
       "12"},
      {"a little more", wave_run(146, 0.5, 14, 2.0), "days", "($1/24)", "0.5"},
      {"two years", lab_run(2922, 6, 8766, 5, 14, 2.0), "days", "($1/24)", "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = report_script(c.steps, "out.png");
    const double unit_h = std::string(c.unit) == "h" ? 1 : 24;
    const std::string series_range = "set xrange [" +
                                     exact_number(c.steps.front().time_h / unit_h) + ":" +
                                     exact_number(c.steps.back().time_h / unit_h) + "]";
    for (const char* title : {"Temperature against time", "Numerical minus"}) {
      const std::string text = panel(script, title);
      EXPECT_NE(text.find(std::string("set xlabel 'model time (") + c.unit + ")'"),
                std::string::npos);
      EXPECT_NE(text.find(std::string("set xtics ") + c.tics + "\n"), std::string::npos);
      EXPECT_NE(text.find(std::string("using ") + c.column + ":"), std::string::npos);
      // Not '% h', whose tics gnuplot writes as 0.000000, 100.000000, ... when
      // the axis starts just after 0.
      EXPECT_NE(text.find("set format x '%h'\n"), std::string::npos);
    }
    EXPECT_NE(panel(script, "Temperature against time").find(series_range), std::string::npos);
  }
}

TEST(ReportScript, MarksTheLayerFacesOnEveryDepthAxis) {
  ReportOptions options;
  // The surface and a depth below the 28 cm column are no faces to mark.
  options.interfaces_cm = {10, 0, 40};
  const std::string script = report_script(lab_run(96, 0.5, 24, 20, 14, 2.0), "out.png", options);
  for (const char* title : {"Profiles of", "Heat flux", "Numerical minus"}) {
    SCOPED_TRACE(title);
    const std::string text = panel(script, title);
    EXPECT_NE(text.find("set arrow from graph 0, first 10 to graph 1, first 10 nohead"),
              std::string::npos);
    EXPECT_NE(text.find("set label 'interface 10 cm'"), std::string::npos);
    EXPECT_EQ(text.find("interface 0 cm"), std::string::npos);
    EXPECT_EQ(text.find("interface 40 cm"), std::string::npos);
  }
  // The time panel has no depth axis; each panel clears the marks before it.
  const std::string series = panel(script, "Temperature against time");
  EXPECT_EQ(series.find("interface"), std::string::npos);
  EXPECT_NE(script.find("unset arrow\nunset label\nset title 'Temperature against time"),
            std::string::npos);
}

TEST(TemperatureAxis, IsTheSurfaceSwingUnlessTheDataLeaveIt) {
  const std::vector<StepRecord> inside = {step_with(1, 1, {{1, 11, 29}, {3, 20, 20}}, 0)};
  EXPECT_EQ(temperature_axis(inside).low, 8);
  EXPECT_EQ(temperature_axis(inside).high, 32);
  const double infinity = std::numeric_limits<double>::infinity();
  const std::vector<StepRecord> blown_up = {
      step_with(1, 1, {{1, -500, 20}, {3, 1500, infinity}}, 0)};
  const AxisRange axis = temperature_axis(blown_up);
  EXPECT_LT(axis.low, -500);
  EXPECT_GT(axis.high, 1500);
  EXPECT_LT(axis.high - axis.low, 2 * 2000);
  // Values near the largest double, as an overflowing run writes before its
  // first inf: the axis stays finite rather than spanning -inf to inf.
  const double huge = 0.9 * std::numeric_limits<double>::max();
  const AxisRange overflowing =
      temperature_axis(std::vector<StepRecord>{step_with(1, 1, {{1, -huge, huge}}, 0)});
  EXPECT_TRUE(std::isfinite(overflowing.low) && std::isfinite(overflowing.high));
  EXPECT_LT(overflowing.low, overflowing.high);
}

// gnuplot runs every script below to a picture without an error.
TEST(ReportScript, GnuplotDrawsRunsOfOneStepOrOneDepthOrWithFluxes) {
  if (!gnuplot_is_available()) {
    GTEST_SKIP() << "gnuplot is not on PATH";
  }
  const TempDir tmp;
  const std::string dir = tmp.path.string();
  std::vector<StepRecord> not_finite = wave_run(60, 0.5, 14, 2.0);
  not_finite[50].rows[3].numerical_C = std::numeric_limits<double>::infinity();
  not_finite[51].rows[4].numerical_C = std::nan("");
  not_finite[49].rows[2].numerical_C = -0.9 * std::numeric_limits<double>::max();
  not_finite[49].rows[5].numerical_C = 0.9 * std::numeric_limits<double>::max();
  ReportOptions layered_year;
  layered_year.case_line = "a layered column over two years";
  layered_year.period_h = 8766;
  layered_year.depths_cm = {20, 100, 250};
  layered_year.interfaces_cm = {60};
  ReportOptions layered_day;
  layered_day.interfaces_cm = {6};
  const struct {
    const char* name;
    std::vector<StepRecord> steps;
    ReportOptions options;
  } runs[] = {
      {"one step", wave_run(1, 17.0 / 30, 14, 2.0), {}},
      {"one depth", wave_run(128, 17.0 / 30, 1, 2.0), {}},
      {"one step at one depth", wave_run(1, 17.0 / 30, 1, 2.0), {}},
      {"no written depth", wave_run(5, 17.0 / 30, 0, 2.0), {}},
      {"values that are not finite", not_finite, {}},
      {"a frosty day with fluxes", lab_run(128, 17.0 / 30, 24, 3, 14, 2.0, 2), layered_day},
      {"two years with fluxes", lab_run(2922, 6, 8766, 5, 30, 10.0), layered_year},
      {"one step with fluxes", lab_run(1, 17.0 / 30, 24, 3, 14, 2.0), layered_day},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    std::filesystem::remove(dir + "/out.png");
    ASSERT_EQ(write_whole_file(dir + "/report.gp", report_script(run.steps, "out.png", run.options),
                               0666),
              "");
    EXPECT_EQ(run_gnuplot_script(dir, "report.gp", std::chrono::seconds{60}), "");
    EXPECT_TRUE(std::filesystem::exists(dir + "/out.png"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace

// A run that hands over its own lowest and highest of the period has them
// drawn as the range, wider than the kept steps show; for another period
// they are not used.
TEST(ReportScript, RangeIsTheRunsOwnWhereItHandsItOver) {
  const std::vector<StepRecord> steps = wave_run(96, 0.5, 5, 2);
  ReportOptions options;
  options.range = {steps.back(), steps.back()};
  for (ProfileRow& row : options.range[0].rows) row.numerical_C = -40;
  for (ProfileRow& row : options.range[1].rows) row.numerical_C = 70;
  for (const double start : {24.0, 0.0}) {
    options.range_start_h = start;
    const auto envelope = data_block(report_script(steps, "out.png", options), "$envelope");
    const bool used = std::any_of(envelope.begin(), envelope.end(), [](const std::string& line) {
      return line.find(" -40 ") != std::string::npos;
    });
    EXPECT_EQ(used, start == 24.0) << start;
  }
}
