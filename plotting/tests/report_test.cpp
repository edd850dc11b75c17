/*
 * Pins down the figures and the text a report is made of, without running gnuplot. step_with and
 * steps_between build runs with known temperatures, so each expected number can be worked out by
 * hand. The script tests search the generated text for the fragments that matter, and data_block
 * cuts out an inline data block to check its rows. Layout and styling can therefore change freely,
 * while titles, block names and plot clauses quoted here cannot.
 */
#include "report.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A row lists depth, numerical and closed-form temperature, in that order; swapping the last two
// would only flip the sign of the difference.
StepRecord step_with(int step, double time_h, std::vector<ProfileRow> rows, double turnaround_us) {
  StepRecord record;
  record.step = step;
  record.time_h = time_h;
  record.rows = std::move(rows);
  record.turnaround_us = turnaround_us;
  return record;
}

TEST(NearestRankPercentile, FollowsTheNearestRankRule) {
  // Shuffled, because the function has to sort: the fifth value as given is 8, the fifth smallest
  // is 5. Fraction 0 would mean rank 0, which has no value, so the smallest is expected.
  const std::vector<double> ten = {10, 1, 9, 2, 8, 3, 7, 4, 6, 5};
  EXPECT_EQ(nearest_rank_percentile(ten, 0.5), 5);
  EXPECT_EQ(nearest_rank_percentile(ten, 0.9), 9);
  EXPECT_EQ(nearest_rank_percentile(ten, 1.0), 10);
  EXPECT_EQ(nearest_rank_percentile(ten, 0.0), 1);
  EXPECT_EQ(nearest_rank_percentile({42}, 0.9), 42);
  EXPECT_EQ(nearest_rank_percentile({}, 0.5), 0);
}

TEST(SummarizeRun, FindsTheLargestDifferenceWhereverItsSignAndPlace) {
  const std::vector<StepRecord> steps = {
      step_with(1, 0.5, {{1, 20.0, 20.1}, {3, 19.0, 19.0}}, 300),
      step_with(2, 1.0, {{1, 20.0, 20.0}, {3, 18.5, 19.0}}, 100),  // -0.5 at 3 cm
      step_with(3, 1.5, {{1, 20.3, 20.0}, {3, 19.0, 19.0}}, 200),
  };
  // A signed maximum would pick +0.3 from step 3; the magnitude picks -0.5 from step 2.
  // Turnarounds arrive as 300, 100, 200: of three sorted values the median is rank 2 (1.5 rounded
  // up) and the 90th percentile rank 3 (2.7 rounded up).
  const RunSummary summary = summarize_run(steps);
  EXPECT_EQ(summary.steps, 3);
  EXPECT_EQ(summary.final_time_h, 1.5);
  EXPECT_DOUBLE_EQ(summary.max_abs_diff_C, 0.5);
  EXPECT_EQ(summary.max_diff_depth_cm, 3);
  EXPECT_EQ(summary.max_diff_time_h, 1.0);
  EXPECT_EQ(summary.turnaround_median_us, 200);
  EXPECT_EQ(summary.turnaround_p90_us, 300);
}

TEST(HistoryCsv, HasTheHeaderAndOneRowPerStepAndDepthInFullPrecision) {
  const std::vector<StepRecord> steps = {
      step_with(1, 0.566667, {{1, 20.338, 20.1059}, {3, 18.3738, 18.2902}}, 0),
      step_with(2, 1.13333, {{1, 0.1 + 0.2, -3.5}, {3, 1e-7, 1e21}}, 0),
  };
  // 0.1 + 0.2 is not the double nearest 0.3, so it needs all 17 digits to read back unchanged,
  // while 20.338 must not grow any.
  EXPECT_EQ(history_csv(steps),
            "step,time_h,depth_cm,numerical_C,closed_form_C\n"
            "1,0.566667,1,20.338,20.1059\n"
            "1,0.566667,3,18.3738,18.2902\n"
            "2,1.13333,1,0.30000000000000004,-3.5\n"
            "2,1.13333,3,1e-07,1e+21\n");
}

TEST(DayAndHour, CountsDaysFromOneAndRoundsToTheMinute) {
  EXPECT_EQ(day_and_hour(0), "day 1, 00:00");
  EXPECT_EQ(day_and_hour(0.566667), "day 1, 00:34");
  // 23.999 h is 1439.94 minutes, which rounds to 1440, a full day. Rounding has to come before the
  // split into day, hour and minute, or this would read "day 1, 24:00" or "day 1, 23:60".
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
  // The + 1 counts both ends: 60 to 72.5 h gives 25 intervals and 26 steps.
  const int count = static_cast<int>(std::lround((last_h - first_h) / 0.5)) + 1;
  for (int k = 0; k < count; ++k) {
    const double time = first_h + 0.5 * k;
    std::vector<ProfileRow> rows;
    for (int i = 1; i <= 14; ++i) {
      // Depths run from 1 to 27 cm and temperatures stay between 18.6 and 21.4 °C, so no value is
      // 0 and a zero in the script's data can only come from a row never filled.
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
  // 8 is the length of " << EOD" with its line break, so reading starts at the first data line.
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
  // A run ending at 72.5 h has only half an hour of day 4, so day 3 (48 to 72 h) is shown, from
  // its first step there: 48 h gives 00:00, 60 h gives 12:00. With no step before 72.5 h, day 4 is
  // all there is. The space ending each title keeps "day 3" from matching "day 30".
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
    // Must stop the test here, since substr throws when given npos as its start.
    ASSERT_NE(first_profile, std::string::npos);
    const std::string plot_line =
        script.substr(first_profile, script.find('\n', first_profile) - first_profile);
    EXPECT_NE(plot_line.find("title " + std::string(c.first_hour)), std::string::npos) << plot_line;
    // The envelope is built from the day's steps, not from empty rows.
    const auto envelope = data_block(script, "$envelope");
    // Two lines for each of the 14 depths.
    ASSERT_EQ(envelope.size(), 28u);
    for (const auto& line : envelope) {
      // rfind from position 0 can match only at the start of the line, so this asks whether the
      // line begins with "0 ".
      EXPECT_NE(line.rfind("0 ", 0), 0u) << line;
    }
  }
}

TEST(ReportScript, DrawsThreePanelsFromTheRunsOwnData) {
  std::vector<StepRecord> steps;
  for (int k = 1; k <= 60; ++k) {
    std::vector<ProfileRow> rows;
    for (int i = 1; i <= 14; ++i) {
      // The difference grows by 0.01 °C a step up to step 60. Subtracting 20 leaves rounding
      // digits after 0.6, which is why the colour range is matched only up to "-0.6".
      rows.push_back({2.0 * i - 1, 20.0 + 0.01 * k, 20.0});
    }
    steps.push_back(step_with(k, 0.5 * k, rows, 0));
  }
  const std::string script = report_script(steps, "out.png");
  EXPECT_NE(script.find("set output 'out.png'"), std::string::npos);
  EXPECT_NE(script.find("set multiplot"), std::string::npos);
  std::size_t plots = 0;
  // The leading line break counts only commands that start a line, so "set multiplot" is not taken
  // for a panel.
  for (std::size_t at = script.find("\nplot "); at != std::string::npos;
       at = script.find("\nplot ", at + 1)) {
    ++plots;
  }
  EXPECT_EQ(plots, 3u);
  // The largest difference, 0.6 °C at the last step, sets a symmetric colour range.
  EXPECT_NE(script.find("set cbrange [-0.6"), std::string::npos);
}

}  // namespace
