// soillab fit end to end: soillab run's history.csv read back gives the
// run's diffusivity, with every file written; and every input it refuses
// gets one line naming the file (line and column for data), exit 2 and
// nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/standard_case.hpp"
#include "model/waves.hpp"
#include "support/process_helpers.hpp"
#include "synthetic/record_csv.hpp"
#include "synthetic/station_record.hpp"

namespace {

const std::string soillab = SOILLAB_PROGRAM;

// κ of the first row of estimates.csv for window and method that has one.
double estimate(const std::string& csv, const std::string& window, const std::string& method) {
  // Columns are read by position: 0 is the window, 3 the method and 6 the diffusivity, the order
  // that EstimatesCarryIntervalsAndEveryChoiceDraws pins in its header check. The size test skips
  // short lines, and a row whose κ cell is empty is passed over for a later one of the same window
  // and method.
  for (const auto& line : split(csv, '\n')) {
    const auto cells = split(line, ',');
    if (cells.size() >= 7 && cells[0] == window && cells[3] == method && !cells[6].empty()) {
      return std::stod(cells[6]);
    }
  }
  // NaN marks a missing estimate. EXPECT_NEAR fails on it whatever the tolerance, so a caller
  // needs no check of its own.
  return std::nan("");
}

TEST(SoillabFit, HistoryOfARunGivesBackItsDiffusivity) {
  const TempDir tmp;
  const auto run = run_program({soillab, "run", "--days", "5", "--dir", "run"}, tmp.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // soiltemp's wave has ω = 3.14/12 per hour: a period of 2π/ω h.
  const std::string period = std::to_string(wave_period(standard::omega));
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
  // The column reaches three damping depths (3·7.3 cm) below the top
  // sensor: the ten sensors in between, in the fit and the test period.
  const auto rmse = split(read_file(tmp.path / "fit/rmse.csv"), '\n');
  ASSERT_EQ(rmse.size(), 1 + 2 * 10u);
  for (std::size_t k = 1; k < rmse.size(); ++k) {
    const auto cells = split(rmse[k], ',');
    EXPECT_LT(std::stod(cells[2]), 0.1 * std::stod(cells[3])) << rmse[k];
  }
  EXPECT_EQ(read_file(tmp.path / "fit/fit.png").rfind("\x89PNG", 0), 0u);
  EXPECT_EQ(split(read_file(tmp.path / "fit/series.csv"), '\n')[0],
            "time,depth_cm,measured_C,model_C");
  EXPECT_NE(fit.out.find("numerical (1–23 cm): κ = 7.0"), std::string::npos) << fit.out;
}

// A month of hourly readings at 5, 10 and 20 cm (κ = 5 cm²/h under a daily
// wave), two decimals as loggers write them, one reading missing.
struct Month {
  // The layouts date these hours from 1 June 2016, and June has 30 days, so h from 0 to 719 stays
  // within the month and the writers need no change of month.
  static constexpr int hours = 30 * 24;
  static constexpr double depths[3] = {5, 10, 20};
  // Readings are kept as text so that every layout writes the same digits. That is what lets the
  // tests compare whole estimates.csv files as strings instead of within a tolerance.
  std::string value[hours][3];  // "" where missing

  Month() {
    const double omega = angular_frequency(24);
    // The damping depth √(2κ/ω) is about 6.2 cm here. At 5 cm the wave keeps about 3.6 of its 8 °C
    // and comes about 3.1 h late; at 20 cm about 0.3 °C is left, some 12 h late.
    const double damping = std::sqrt(2 * 5.0 / omega);
    for (int h = 0; h < hours; ++h) {
      for (int k = 0; k < 3; ++k) {
        const double z = depths[k] / damping;
        char text[32];
        // A mean of 15 °C drifting up by 0.02 °C a day, plus the damped and delayed daily wave.
        // The same z sets both damping and delay, which makes it pure conduction with a single κ.
        std::snprintf(text, sizeof text, "%.2f",
                      15 + 0.02 * h / 24 + 8 * std::exp(-z) * std::sin(omega * h - z));
        value[h][k] = text;
      }
    }
    // The gap is at 10 cm on 5 June at 04:00. It is set after the loop, which would otherwise
    // write over it.
    value[100][1] = "";
  }
  // Pads to two digits, as the dates and clock times need: 7 becomes 07. The callers pass days,
  // hours and file hours of at most 31.
  static std::string two(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
  }
  // Days count from 1: h = 200 is 9 June, and h % 24 gives its hour, 08:00.
  static int day(int h) { return 1 + h / 24; }
};

// The month as written by each layout: file name and content.
using Files = std::vector<std::pair<std::string, std::string>>;

// Hour h stands on line h + 2 of the file, after the one header line. The data-check test counts
// on this when it expects hour 200 at wide.csv:202. A smaller hours cuts the month short.
Files wide_csv(const Month& m, int hours = Month::hours) {
  std::string text = "time,T5cm,T10cm,T20cm\n";
  for (int h = 0; h < hours; ++h) {
    text += "2016-06-" + Month::two(Month::day(h)) + " " + Month::two(h % 24) + ":00";
    // The gap is written as NA here, as a quoted NAN in toa5 and as an empty cell in the other
    // layouts, so each way of marking a missing value is read once.
    for (const auto& v : m.value[h]) text += "," + (v.empty() ? std::string("NA") : v);
    text += "\n";
  }
  return {{"wide.csv", text}};
}

// Four header lines come before the data: the station's line, the column names, the units and the
// kind of each value. The depths stand in the names in two styles, T5cm_Avg and Tsoil_10cm_Avg,
// and RECORD is a counter without a depth.
Files toa5(const Month& m) {
  std::string text =
      "\"TOA5\",\"Lund\",\"CR1000\",\"1234\",\"CR1000.Std.32\",\"CPU:soil.CR1\",\"5678\","
      "\"Hourly\"\n\"TIMESTAMP\",\"RECORD\",\"T5cm_Avg\",\"Tsoil_10cm_Avg\",\"T20cm_Avg\"\n"
      "\"TS\",\"RN\",\"Deg C\",\"Deg C\",\"Deg C\"\n\"\",\"\",\"Avg\",\"Avg\",\"Avg\"\n";
  for (int h = 0; h < Month::hours; ++h) {
    text += "\"2016-06-" + Month::two(Month::day(h)) + " " + Month::two(h % 24) + ":00:00\"," +
            std::to_string(h);
    for (const auto& v : m.value[h]) text += "," + (v.empty() ? std::string("\"NAN\"") : v);
    text += "\n";
  }
  return {{"station.dat", text}};
}

Files european(const Month& m) {
  // Cells are separated by semicolons because the comma is the decimal mark in this layout.
  std::string text = "Datum;T 5cm;T 10cm;T 20cm\n";
  for (int h = 0; h < Month::hours; ++h) {
    text += Month::two(Month::day(h)) + ".06.2016 " + Month::two(h % 24) + ":00";
    // v is a copy, so changing its decimal point leaves the month as it was for the other layouts.
    // An empty reading stays empty.
    for (std::string v : m.value[h]) {
      std::replace(v.begin(), v.end(), '.', ',');  // a decimal comma
      text += ";" + v;
    }
    text += "\n";
  }
  return {{"export.csv", text}};
}

// Over the whole month the days from 13 on prove that the day comes first. Cut to 12 days, the
// same text can be read either way, which the date format test below uses.
Files day_first(const Month& m, int hours = Month::hours) {
  std::string text = "date,T5cm,T10cm,T20cm\n";
  for (int h = 0; h < hours; ++h) {
    text += Month::two(Month::day(h)) + "/06/2016 " + Month::two(h % 24) + ":00";
    for (const auto& v : m.value[h]) text += "," + v;
    text += "\n";
  }
  return {{"day_first.csv", text}};
}

// One file per sensor, times on the logger's 12-hour clock; the deepest
// file's depth in its name only.
Files per_sensor(const Month& m) {
  Files files;
  for (int k = 0; k < 3; ++k) {
    // The cast to int gives 5 and not 5.000000, so the text fits a label and a file name.
    const std::string depth = std::to_string(static_cast<int>(Month::depths[k]));
    // The header states the clock, GMT-06:00. The first two files carry their depth in the label
    // at its end; the third has no label.
    std::string text =
        "\"Plot Title: plot\"\n\"#\",\"Date Time, GMT-06:00\",\"Temp, °C (LGR S/N: "
        "10450001, SEN S/N: 10450001" +
        (k < 2 ? ", LBL: " + depth + "cm" : std::string()) + ")\"\n";
    for (int h = 0; h < Month::hours; ++h) {
      // A 12-hour clock has no hour 0: h = 0 becomes 12 AM, h = 12 becomes 12 PM and h = 13
      // becomes 1 PM. Dates here are month first with a two-digit year.
      const int hour12 = h % 12 == 0 ? 12 : h % 12;
      text += std::to_string(h + 1) + ",06/" + Month::two(Month::day(h)) + "/16 " +
              Month::two(hour12) + ":00:00 " + (h % 24 < 12 ? "AM" : "PM") + "," + m.value[h][k] +
              "\n";
    }
    // The files are plot_1.csv, plot_2.csv and plot_20cm.csv. The digits of the first two names
    // are not depths, so a reader that took them for one would put those sensors at 1 and 2 cm.
    files.push_back(
        {k < 2 ? "plot_" + std::to_string(k + 1) + ".csv" : "plot_" + depth + "cm.csv", text});
  }
  return files;
}

struct FitRun {
  ProgramResult result;
  std::string estimates;
  std::string rmse;
  std::string qc;
  std::string series;
};

FitRun fit_files(const Files& files, const std::vector<std::string>& options) {
  const TempDir tmp;
  std::vector<std::string> argv = {soillab, "fit"};
  for (const auto& [name, text] : files) {
    write_file(tmp / name, text);
    argv.push_back(name);
  }
  argv.insert(argv.end(), options.begin(), options.end());
  argv.insert(argv.end(), {"--window", "week", "--dir", "fit"});
  FitRun run{run_program(argv, tmp.path), "", "", "", ""};
  run.estimates = read_file(tmp.path / "fit/estimates.csv");
  run.rmse = read_file(tmp.path / "fit/rmse.csv");
  run.qc = read_file(tmp.path / "fit/qc.csv");
  run.series = read_file(tmp.path / "fit/series.csv");
  return run;
}

TEST(SoillabFit, EveryLoggerLayoutGivesTheEstimatesOfThePlainCsv) {
  const Month month;
  const FitRun plain = fit_files(wide_csv(month), {});
  ASSERT_EQ(plain.result.exit_code, 0) << plain.result.err;
  // The plain file must first give κ = 5 within 5 %. The layouts are then compared with it as
  // text, which alone would not show that the shared answer is right.
  EXPECT_NEAR(estimate(plain.estimates, "all", "phase"), 5.0, 0.25);
  const std::pair<const char*, Files> layouts[] = {{"toa5", toa5(month)},
                                                   {"european", european(month)},
                                                   {"day first", day_first(month)},
                                                   {"one file per sensor", per_sensor(month)}};
  for (const auto& [name, files] : layouts) {
    SCOPED_TRACE(name);
    const FitRun run = fit_files(files, {});
    ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
    // The logger states its clock (GMT-06:00): its times say so in the CSVs.
    const bool clocked = std::string(name) == "one file per sensor";
    EXPECT_EQ(run.estimates.find("T00:00-06:00,") != std::string::npos, clocked);
    // With the offset taken out, the text must equal the plain file's to the byte. The pattern
    // cannot hit a date: 2016-06-06T00:00 has a T after -06, not a colon.
    EXPECT_EQ(std::regex_replace(run.estimates, std::regex("-06:00"), ""), plain.estimates);
    // The error table is compared unchanged, as it carries no times and so no clock.
    EXPECT_EQ(run.rmse, plain.rmse);
  }
  EXPECT_NE(fit_files(toa5(month), {}).result.out.find("station: Lund\n"), std::string::npos);
  EXPECT_NE(fit_files(per_sensor(month), {}).result.out.find("clock: UTC-06:00"),
            std::string::npos);
}

// The upper sensor in a logger's file on UTC−05:00 (stated in its header,
// so an hour later than local standard time), the lower two in a CSV on
// local standard time (UTC−06:00, stated for that file alone): merged on
// UTC, the same estimates as the plain file's.
TEST(SoillabFit, FilesOnTheirOwnClocksMergeOnUtc) {
  const Month m;
  std::string upper = "time GMT-05:00,T5cm\n";
  std::string lower = "time,T10cm,T20cm\n";
  for (int h = 0; h < Month::hours; ++h) {
    // Both stamps of a reading name the same moment: hour 0 is 01:00 at UTC−05:00 in the upper
    // file and 00:00 at UTC−06:00 in the lower, both 06:00 UTC.
    const int later = h + 1;
    // The last reading, h = 719, is stamped at hour 720, which day() would call 31 June. It is
    // written as 1 July, 00:00, instead.
    upper += (later < Month::hours ? "2016-06-" + Month::two(Month::day(later)) : "2016-07-01") +
             " " + Month::two(later % 24) + ":00," + m.value[h][0] + "\n";
    lower += "2016-06-" + Month::two(Month::day(h)) + " " + Month::two(h % 24) + ":00," +
             (m.value[h][1].empty() ? "NA" : m.value[h][1]) + "," + m.value[h][2] + "\n";
  }
  const FitRun plain = fit_files(wide_csv(m), {});
  const FitRun run =
      fit_files({{"upper.csv", upper}, {"lower.csv", lower}}, {"--utc-offset", "lower.csv=-06:00"});
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_NE(run.result.out.find("clock: UTC ("), std::string::npos) << run.result.out;
  for (const char* method : {"amplitude", "phase", "numerical"}) {
    // Compared within 0.001 cm²/h and not as text, since these estimates come from times on UTC
    // while the plain file states no clock.
    EXPECT_NEAR(estimate(run.estimates, "all", method), estimate(plain.estimates, "all", method),
                1e-3)
        << method;
  }
  // Without the lower file's clock the two cannot be merged.
  const FitRun unstated = fit_files({{"upper.csv", upper}, {"lower.csv", lower}}, {});
  // One file with a stated clock and one without is a refusal, not a guess that both share a
  // clock.
  EXPECT_EQ(unstated.result.exit_code, 2);
}

// The value of column (by name) in every row of a CSV text whose first
// cells are window and method.
std::vector<std::string> column_of(const std::string& csv, const std::string& column,
                                   const std::string& window, const std::string& method) {
  const auto lines = split(csv, '\n');
  const auto names = split(lines.front(), ',');
  // The column is looked up in the header, so the caller does not depend on its position. The name
  // has to be one that the header holds.
  const auto at =
      static_cast<std::size_t>(std::find(names.begin(), names.end(), column) - names.begin());
  std::vector<std::string> values;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto cells = split(lines[i], ',');
    // A row split into fewer cells than the header has is filled up with empty ones, so an empty
    // last column such as flags can still be read. An empty line becomes a row that matches no
    // window.
    cells.resize(names.size());
    if (cells[0] == window && cells[3] == method) values.push_back(cells[at]);
  }
  return values;
}

// One hour at 85 °C, a bad hour within range and a stuck day: each found,
// listed in qc.csv with its line, the whole period's κ as without them;
// with --qc flag kept and their windows flagged; with --qc off, no check.
TEST(SoillabFit, BadReadingsAreFoundListedAndLeftOut) {
  Month month;
  const FitRun clean = fit_files(wide_csv(month), {});
  month.value[200][1] = "85.00";  // 10 cm, line 202
  month.value[300][1] = std::to_string(std::stod(month.value[300][1]) + 9).substr(0, 5);
  for (int h = 400; h < 430; ++h) month.value[h][2] = "15.20";  // 20 cm stuck for 30 h
  // The yardstick is the numerical κ of the untouched month, not the true 5, so near_clean
  // measures what the bad readings change and leaves the method's own bias out.
  const double whole = estimate(clean.estimates, "all", "numerical");
  const auto near_clean = [&](const FitRun& run, double tolerance) {
    return std::fabs(estimate(run.estimates, "all", "numerical") / whole - 1) < tolerance;
  };
  const FitRun dropped = fit_files(wide_csv(month), {});
  ASSERT_EQ(dropped.result.exit_code, 0) << dropped.result.err;
  EXPECT_NE(dropped.result.out.find("data checks (--qc drop): 1 value out of range (-60 to 70 "
                                    "°C), 1 spike, 30 stuck readings (24 h or more): removed"),
            std::string::npos)
      << dropped.result.out;
  EXPECT_TRUE(near_clean(dropped, 0.01));
  const auto qc = split(dropped.qc, '\n');
  // One header, one value out of range, one spike and 30 stuck hours, each stuck hour on its own
  // row.
  ASSERT_EQ(qc.size(), 1 + 1 + 1 + 30u);
  EXPECT_EQ(qc[0], "time,depth_cm,value_C,reason,source");
  EXPECT_EQ(qc[1], "2016-06-09T08:00,10,85,out-of-range,wide.csv:202");
  // The spike's value depends on the wave, so its row is checked around it: 16 characters of time
  // and 4 of depth before it, reason and source line after it.
  EXPECT_EQ(qc[2].substr(0, 20), "2016-06-13T12:00,10,");
  EXPECT_NE(qc[2].find(",spike,wide.csv:302"), std::string::npos) << qc[2];
  EXPECT_EQ(qc[3], "2016-06-17T16:00,20,15.2,stuck,wide.csv:402");

  const FitRun flagged = fit_files(wide_csv(month), {"--qc", "flag"});
  ASSERT_EQ(flagged.result.exit_code, 0) << flagged.result.err;
  // Flagging finds and lists the same readings as dropping. The modes differ in what the fit does
  // with them afterwards.
  EXPECT_EQ(flagged.qc, dropped.qc);
  const auto flags = column_of(flagged.estimates, "flags", "week", "numerical");
  EXPECT_EQ(std::count_if(flags.begin(), flags.end(),
                          [](const std::string& f) { return f.find("suspect-data") != f.npos; }),
            2);  // the weeks of 9, 13 and 17 June: two weeks
  const FitRun unchecked = fit_files(wide_csv(month), {"--qc", "off"});
  EXPECT_EQ(split(unchecked.qc, '\n').size(), 1u);
  // Left in, the bad readings move κ by more than 1 %. Without this the 1 % check on the dropped
  // run could pass even if dropping did nothing.
  EXPECT_FALSE(near_clean(unchecked, 0.01));
}

// A cold spell holds the shallow sensors at the freezing point: its windows
// are flagged frozen, the whole period leaves it out, and the summary says
// how long and why.
TEST(SoillabFit, FrozenGroundIsFlaggedAndLeftOut) {
  Month month;
  for (int h = 10 * 24; h < 15 * 24; ++h) month.value[h][0] = month.value[h][1] = "0.00";
  const FitRun run = fit_files(wide_csv(month), {});
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_NE(run.result.out.find("frozen ground: 240 readings at or below 0.5 °C (at 5, 10 cm)"),
            std::string::npos)
      << run.result.out;
  EXPECT_NE(run.result.out.find("144 h in 1 stretch"), std::string::npos) << run.result.out;
  const auto flags = column_of(run.estimates, "flags", "week", "phase");
  EXPECT_EQ(std::count_if(flags.begin(), flags.end(),
                          [](const std::string& f) { return f.find("frozen") != f.npos; }),
            4);  // 5–10 and 10–20 cm in the weeks from Monday 6 and Monday 13 June
  for (const auto& f : column_of(run.estimates, "flags", "all", "phase")) {
    EXPECT_EQ(f.find("frozen"), std::string::npos) << f;
  }
  EXPECT_NEAR(estimate(run.estimates, "all", "numerical"), 5.0, 0.25);
  const FitRun kept = fit_files(wide_csv(month), {"--frozen", "keep"});
  for (const auto& f : column_of(kept.estimates, "flags", "all", "numerical")) {
    EXPECT_NE(f.find("frozen"), std::string::npos) << f;
  }
  // With the soil's water the model runs through the spell with latent
  // heat: nothing left out, the model in series.csv throughout, the
  // numerical rows not flagged frozen.
  const FitRun wet = fit_files(wide_csv(month), {"--water", "0.3", "--capacity", "2.5"});
  ASSERT_EQ(wet.result.exit_code, 0) << wet.result.err;
  EXPECT_NE(wet.result.out.find("run through by the model, which freezes the soil's water (θw = "
                                "0.3) with its latent heat"),
            std::string::npos)
      << wet.result.out;
  for (const auto& f : column_of(wet.estimates, "flags", "all", "numerical")) {
    EXPECT_EQ(f.find("frozen"), std::string::npos) << f;
  }
  // Samples of June 10–19 that series.csv gives without the model.
  const auto unmodelled = [](const FitRun& fit) {
    std::size_t count = 0;
    for (const auto& line : split(fit.series, '\n')) {
      if (line.starts_with("2016-06-1") && line.ends_with(',')) ++count;
    }
    return count;
  };
  EXPECT_GT(unmodelled(run), 100u);
  EXPECT_EQ(unmodelled(wet), 0u);
}

// Every estimate with its interval in the console and estimates.csv, and
// a picture from two sensors and from any pair.
TEST(SoillabFit, EstimatesCarryIntervalsAndEveryChoiceDraws) {
  const Month month;
  const FitRun run = fit_files(wide_csv(month), {"--pair", "10,20"});
  ASSERT_EQ(run.result.exit_code, 0) << run.result.err;
  EXPECT_EQ(split(run.estimates, '\n')[0],
            "window,window_start,window_end,method,upper_cm,lower_cm,diffusivity_cm2_h,"
            "velocity_cm_h,conductivity_J_cmhK,rmse_C,diffusivity_low_cm2_h,"
            "diffusivity_high_cm2_h,velocity_low_cm_h,velocity_high_cm_h,flags,samples,"
            "diffusivity_se_cm2_h,velocity_se_cm_h,quality_flags");
  EXPECT_EQ(column_of(run.estimates, "quality_flags", "week", "phase"),
            column_of(run.estimates, "flags", "week", "phase"));
  // Each whole-period formula stands on the month's hours but the one whose
  // 10 cm reading is missing, and its 95 %
  // interval is κ·exp(±q·se/κ), q near 1.96 for so many samples.
  for (const char* method : {"amplitude", "phase", "amplitude-phase"}) {
    const double kappa = std::stod(column_of(run.estimates, "diffusivity_cm2_h", "all", method)[0]);
    const double se = std::stod(column_of(run.estimates, "diffusivity_se_cm2_h", "all", method)[0]);
    const double low =
        std::stod(column_of(run.estimates, "diffusivity_low_cm2_h", "all", method)[0]);
    const double high =
        std::stod(column_of(run.estimates, "diffusivity_high_cm2_h", "all", method)[0]);
    EXPECT_EQ(column_of(run.estimates, "samples", "all", method)[0],
              std::to_string(Month::hours - 1));
    EXPECT_NEAR(std::log(high / low) / 2 / (se / kappa), 1.96, 0.02) << method;
  }
  // Readings to two decimals and nothing else: narrow intervals around the
  // estimate (the time steps between hourly samples bias κ by more).
  for (const char* method : {"amplitude", "phase", "amplitude-phase", "numerical"}) {
    const auto kappa = column_of(run.estimates, "diffusivity_cm2_h", "all", method);
    const auto low = column_of(run.estimates, "diffusivity_low_cm2_h", "all", method);
    const auto high = column_of(run.estimates, "diffusivity_high_cm2_h", "all", method);
    ASSERT_FALSE(low.empty()) << method;
    EXPECT_LT(std::stod(low[0]), std::stod(kappa[0])) << method;
    EXPECT_GT(std::stod(high[0]), std::stod(kappa[0])) << method;
    EXPECT_LT(std::stod(high[0]), 1.05 * std::stod(low[0])) << method;
  }
  // The numerical fit's scored times and standard error are its own, and
  // the console quotes the interval the file holds.
  EXPECT_GT(std::stoi(column_of(run.estimates, "samples", "all", "numerical")[0]), 600);
  EXPECT_GT(std::stod(column_of(run.estimates, "diffusivity_se_cm2_h", "all", "numerical")[0]), 0);
  const auto short_cell = [&](const char* column) {
    char text[16];
    std::snprintf(text, sizeof text, "%.3f",
                  std::stod(column_of(run.estimates, column, "all", "numerical")[0]));
    return std::string(text);
  };
  EXPECT_NE(run.result.out.find("(" + short_cell("diffusivity_low_cm2_h") + "–" +
                                short_cell("diffusivity_high_cm2_h") + ") cm²/h"),
            std::string::npos)
      << run.result.out;
  // Four digits and the interval beside, in the console.
  EXPECT_TRUE(
      std::regex_search(run.result.out, std::regex("numerical \\(5–20 cm\\): κ = [45]\\.[0-9]{3} "
                                                   "\\([45]\\.[0-9]{3}–[45]\\.[0-9]{3}\\) cm²/h")))
      << run.result.out;
  for (const std::vector<std::string>& options :
       {std::vector<std::string>{"--depths", "5,10"}, {"--pair", "10,20"}}) {
    const TempDir tmp;
    write_file(tmp / "wide.csv", wide_csv(month).front().second);
    std::vector<std::string> argv = {soillab, "fit", "wide.csv", "--dir", "fit"};
    argv.insert(argv.end(), options.begin(), options.end());
    const auto result = run_program(argv, tmp.path);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read_file(tmp.path / "fit/fit.png").rfind("\x89PNG", 0), 0u);
  }
}

// The picture as a paper needs it, on 70 days of a station named Fargo fitted
// with --advection from an absolute path: the station in the title and no
// path, κ and v with their intervals there, a v panel, the windows as lines
// over a band (a bar per day is a cloud past 60 windows) on month tics, and
// the same picture in PNG, SVG and PDF.
TEST(SoillabFit, ThePictureNamesTheStationAndDrawsForAPaper) {
  const TempDir tmp;
  StationRecipe recipe;
  recipe.days = 70;
  recipe.depths_cm = {5, 10, 20};
  std::ostringstream csv;
  write_wide_csv(csv, station_record(recipe).record, "Fargo");
  const auto input = tmp / "loggers" / "fargo.csv";
  std::filesystem::create_directories(input.parent_path());
  write_file(input, csv.str());
  const auto run = run_program(
      {soillab, "fit", input.string(), "--advection", "--picture", "all", "--dir", "fit"},
      tmp.path);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("fit/fit.png, fit/fit.svg, fit/fit.pdf, fit/fit.gp"), std::string::npos)
      << run.out;
  const std::string script = read_file(tmp / "fit/fit.gp");
  const std::size_t at = script.find("title 'Fargo, 2016-06-01T00:00 to");
  ASSERT_NE(at, std::string::npos) << script.substr(0, 2000);
  const std::string title = script.substr(at, script.find('\n', at) - at);
  EXPECT_EQ(script.find(input.string()), std::string::npos);
  EXPECT_EQ(title.find("loggers"), std::string::npos) << title;
  EXPECT_TRUE(std::regex_search(title, std::regex("κ = [45]\\.[0-9]+ \\(.*\\) cm²/h, v = .* cm/h")))
      << title;
  for (const char* part : {"v of each day window", "with filledcurves", "set xtics ('2016-06' "}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
  }
  EXPECT_EQ(script.find("with yerrorbars"), std::string::npos);
  EXPECT_EQ(read_file(tmp / "fit/fit.png").rfind("\x89PNG", 0), 0U);
  EXPECT_NE(read_file(tmp / "fit/fit.svg").find("<svg"), std::string::npos);
  EXPECT_EQ(read_file(tmp / "fit/fit.pdf").rfind("%PDF", 0), 0U);
}

// The windows and the grid's trial runs spread over threads: one thread,
// more threads than the machine has cores, and the default (every core)
// write the same files to the byte, console included.
TEST(SoillabFit, AnyNumberOfJobsWritesTheSameFiles) {
  const Month month;
  const TempDir tmp;
  write_file(tmp / "wide.csv", wide_csv(month).front().second);
  std::vector<std::string> outputs;
  for (const char* jobs : {"1", "3", ""}) {
    const std::string dir = std::string("jobs-") + (*jobs != '\0' ? jobs : "default");
    std::vector<std::string> argv{soillab, "fit", "wide.csv", "--advection", "--dir", dir};
    if (*jobs != '\0') argv.insert(argv.end(), {"--jobs", jobs});
    const auto result = run_program(argv, tmp.path);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::string all = std::regex_replace(result.out, std::regex(dir), "DIR");
    for (const char* file : {"estimates.csv", "harmonics.csv", "qc.csv", "rmse.csv", "series.csv",
                             "fit_picture.csv"}) {
      all += read_file(tmp.path / dir / file);
    }
    outputs.push_back(all);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(outputs[0], outputs[2]);
}

TEST(SoillabFit, DayFirstDatesThatProveNothingNeedTheDateFormat) {
  const Month month;
  const int days = 12;  // no day above 12: 01/06/2016 could be 6 January
  const FitRun refused = fit_files(day_first(month, days * 24), {});
  EXPECT_EQ(refused.result.exit_code, 2);
  EXPECT_EQ(refused.result.err,
            "soillab: day_first.csv, line 2, column 1: '01/06/2016 00:00' could be 1 June or 6 "
            "January, and no date in the file shows which field is the day; give --date-format, "
            "such as '%d/%m/%Y %H:%M' (day first) or '%m/%d/%Y %H:%M' (month first)\n");
  // Cut to the same 12 days, or the estimates could not be equal as text.
  const FitRun plain = fit_files(wide_csv(month, days * 24), {});
  const FitRun said = fit_files(day_first(month, days * 24), {"--date-format", "%d/%m/%Y %H:%M"});
  ASSERT_EQ(said.result.exit_code, 0) << said.result.err;
  EXPECT_EQ(said.estimates, plain.estimates);
}

TEST(SoillabFit, RefusedInputsSayWhereAndWriteNothing) {
  const std::string head = "time,T5cm,T10cm\n2016-06-01 13:00,20,18\n";
  struct Case {
    std::string content;  // of f.csv
    std::vector<std::string> arguments;
    const char* says;     // in the one line on standard error
    std::string other{};  // g.csv, when given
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
      {head,
       {"--from", "01/06/2016"},
       "--from: '01/06/2016' could be 2016-06-01T00:00 or 2016-01-06T00:00; write it as"},
      {std::string("\x7f"
                   "ELF\x02\x01\x01\x00\x00\xff",
                   10),
       {},
       "f.csv, line 1: not a text file"},
      {two_stations, {}, "f.csv, line 2, column 1: station 11111"},
      {"station,time,T5cm,T10cm\nFargo,1,2,3\nLund,2,3,4\n",
       {},
       "f.csv, line 3, column 1: station 'Lund' where the rows before say 'Fargo': one file "
       "holds one station"},
      {"time,T5cm,T10cm,lat\n1,2,3,46.9\n2,3,4,north\n",
       {},
       "f.csv, line 3, column 4: 'north' is not a coordinate in decimal degrees (±90)"},
      {head, {"missing.csv"}, "missing.csv: cannot read: No such file or directory"},
      {"Datum;T5cm;T10cm\n01.06.2016 00:00;15,5;14\n01.06.2016 01:00;15.5;14\n",
       {},
       "f.csv, line 3, column 2: '15.5' is neither a number nor a missing value (an empty cell, "
       "NA, NaN, -9999 or -99; the decimal mark is a comma, as at line 2, column 2 (--decimal "
       "says it))"},
      {"\"TOA5\",\"s\"\n\"TIMESTAMP\",\"RECORD\",\"T5cm\",\"T10cm\"\n\"TS\",\"RN\",\"Deg C\","
       "\"Deg F\"\n\"\",\"\",\"Avg\",\"Avg\"\n\"2016-06-01 13:00:00\",1,20,60\n",
       {},
       "f.csv, line 3, column 4: the unit 'Deg F' is not °C"},
      {"date,T5cm,T10cm\n13/06/2016 00:00,1,2\n06/14/2016 00:00,1,2\n",
       {},
       "f.csv, line 3, column 1: '06/14/2016 00:00' can only be month first where line 2's "
       "'13/06/2016 00:00' can only be day first; give --date-format"},
      {head,
       {"--date-format", "%d/%m/%Y %H:%M"},
       "f.csv, line 2, column 1: '2016-06-01 13:00' "
       "is not a time as --date-format '%d/%m/%Y %H:%M'"},
      {head, {"--sensor", "T5cm=nan"}, "--sensor T5cm=nan: give NAME=DEPTH_CM"},
      {head, {"--sensor", "T5cm=1e999"}, "--sensor T5cm=1e999: give NAME=DEPTH_CM"},
      {head, {"--depths", "5,inf"}, "--depths 5,inf: give depths in cm"},
      {head, {"--utc-offset", "25"}, "--utc-offset 25: give the offset from UTC"},
      {head, {"--pair", "5,20"}, "--pair 5,20: give two neighbouring sensors of the period"},
      {head, {"--pair", "10,5"}, "--pair 10,5: give two neighbouring sensors"},
      {head, {"--qc", "maybe"}, "--qc: \"maybe\" is not a data-check mode: drop, flag or off"},
      {head, {"--frozen", "melt"}, "--frozen: \"melt\" is not a frozen-ground mode"},
      {head, {"--frozen", "model"}, "--frozen model: give the soil's water content too (--water"},
      {head, {"--water", "0.3"}, "--water: give the soil's heat capacity too (--capacity"},
      {head,
       {"--water", "0.3", "--capacity", "2.5", "--advection"},
       "--water: the model that freezes water has no thermal velocity"},
      {head, {"--water", "1.5"}, "--water: \"1.5\" is not a number from 0 to 1"},
      {head, {"--jobs", "0"}, "--jobs: Value 0 not in range 1 to 4096"},
      {head, {"--frozen-below", "nan"}, "--frozen-below: \"nan\" is not a number"},
      {head, {"--decimal", ","}, "--decimal ',': the cells are separated by commas too"},
      {head,
       {"g.csv"},
       "g.csv, line 2, column 2: 18.5 °C at 10 cm at 2016-06-01T13:00 where f.csv, line 2, "
       "column 3 gives 18 °C",
       "time,T10cm\n2016-06-01 13:00,18.5\n"},
      {head,
       {"g.csv"},
       "f.csv: the clock of its times is not stated where g.csv's is UTC; give --utc-offset",
       "time UTC,T10cm\n2016-06-01 14:00,18.5\n"},
      {head,
       {"g.csv", "--utc-offset", "+01:00"},
       "g.csv: its times are on UTC where --utc-offset says UTC+01:00",
       "time UTC,T10cm\n2016-06-01 14:00,18.5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    const TempDir tmp;
    write_file(tmp / "f.csv", c.content);
    if (!c.other.empty()) write_file(tmp / "g.csv", c.other);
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
