// The checks of a record's values: what each finds, what it must not
// (a weather front, the daily wave's peak, ground held at its freezing
// point), where a finding comes from, and what drop leaves.
#include "field/quality.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "field/period.hpp"
#include "field/read_record.hpp"
#include "model/waves.hpp"
#include "support/files.hpp"
#include "synthetic/synthetic_record.hpp"

namespace {

// Three days of an hourly daily wave of 10 °C at one sensor, changed by edit.
Record wave_record(const std::function<void(std::vector<double>&)>& edit) {
  Record record;
  Sensor sensor{"T2cm", 2, {}};
  for (int h = 0; h < 72; ++h) {
    record.times_h.push_back(h);
    sensor.values.push_back(std::round(100 * (15 + 10 * std::sin(2 * std::numbers::pi * h / 24))) /
                            100);
  }
  edit(sensor.values);
  record.sensors.push_back(sensor);
  return record;
}

TEST(Quality, EachCheckFindsItsFaultAndNothingElse) {
  struct Case {
    const char* what;
    std::function<void(std::vector<double>&)> edit;
    std::vector<std::size_t> found;  // samples
    QualityReason reason;
  };
  const auto hold = [](double value, int first, int last) {
    return [=](std::vector<double>& v) {
      for (int i = first; i <= last; ++i) v[static_cast<std::size_t>(i)] = value;
    };
  };
  const Case cases[] = {
      {"the clean wave", [](std::vector<double>&) {}, {}, QualityReason::spike},
      {"one hour at 85 °C",
       [](std::vector<double>& v) { v[30] = 85; },
       {30},
       QualityReason::out_of_range},
      {"-70 °C", [](std::vector<double>& v) { v[5] = -70; }, {5}, QualityReason::out_of_range},
      {"one bad hour within range",
       [](std::vector<double>& v) { v[40] += 12; },
       {40},
       QualityReason::spike},
      {"two bad hours",
       [](std::vector<double>& v) { v[40] -= 12, v[41] -= 12.3; },
       {40, 41},
       QualityReason::spike},
      {"a front in the morning's rise: 8 °C colder and staying",
       [](std::vector<double>& v) {
         for (std::size_t i = 26; i < v.size(); ++i) v[i] -= 8;
       },
       {},
       QualityReason::spike},
      {"a front at the peak: 8 °C colder and staying",
       [](std::vector<double>& v) {
         for (std::size_t i = 30; i < v.size(); ++i) v[i] -= 8;
       },
       {},
       QualityReason::spike},
      {"stuck for 24 h",
       hold(21.5, 20, 43),
       {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
        32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43},
       QualityReason::stuck},
      {"the same for 23 h", hold(21.5, 20, 42), {}, QualityReason::stuck},
      {"held at the freezing point to the end", hold(0, 10, 71), {}, QualityReason::stuck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Record record = wave_record(c.edit);
    const auto findings = check_values(record, QualityLimits{}, 0.5);
    std::vector<std::size_t> samples;
    for (const auto& f : findings) {
      samples.push_back(f.sample);
      EXPECT_EQ(reason_name(f.reason), std::string(reason_name(c.reason))) << f.sample;
      EXPECT_EQ(f.value_C, record.sensors[0].values[f.sample]);
    }
    EXPECT_EQ(samples, c.found);
  }
}

// A year at 5 cm: calm winter days (a swing of a few tenths), summer days
// whose swing changes from day to day, and hot afternoons whose peaks are
// sharper than a sine (clear skies); one bad reading in June.
Record year_with_hot_afternoons() {
  RecordRecipe recipe;
  recipe.depths_cm = {5};
  recipe.days = 365;
  recipe.amplitude_C = 10;
  recipe.swing_change = 0.4;
  recipe.mean_change_C = 2;
  recipe.white_C = 0.02;
  recipe.seed = 7;
  Record record = synthetic_record(recipe).record;
  const double omega = angular_frequency(24);
  for (std::size_t i = 0; i < record.size(); ++i) {
    const double t = record.times_h[i];
    const double summer = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * t / 8760);
    double& v = record.sensors[0].values[i];
    const double peak = std::pow(std::max(0.0, std::cos(omega * (t - 14))), 4);
    v = 15 + (0.05 + summer) * (v - 15 + 6 * peak);
  }
  record.sensors[0].values[24 * 160 + 3] += 6;  // the bad reading
  return record;
}

// Judged against the roughness around it, a reading is kept or taken the
// same in a year run and a June run, and no hot afternoon is taken.
TEST(Quality, HotAfternoonsStayWhateverThePeriod) {
  const Record year = year_with_hot_afternoons();
  const auto in_year = check_values(year, QualityLimits{}, 0.5);
  ASSERT_EQ(in_year.size(), 1u);
  EXPECT_EQ(in_year[0].sample, std::size_t{24 * 160 + 3});
  EXPECT_EQ(in_year[0].reason, QualityReason::spike);
  const std::size_t june = std::size_t{24} * 151;
  const Record month =
      cut_record(year, year.times_h[june], year.times_h[june + std::size_t{24} * 30]);
  const auto in_june = check_values(month, QualityLimits{}, 0.5);
  ASSERT_EQ(in_june.size(), 1u);
  EXPECT_EQ(in_june[0].sample + june, in_year[0].sample);
}

TEST(Quality, DropMakesMissingAndQcRowsNameFileAndLine) {
  const TempDir tmp;
  write_file(tmp / "w.csv",
             "time,T5cm,T10cm\n0,15,14\n1,85,14.1\n2,16,14.2\n3,-0.5,14.3\n4,17,0.4\n");
  Record record = read_record({(tmp / "w.csv").string()}, {});
  const auto findings = check_values(record, QualityLimits{}, 0.5);
  ASSERT_EQ(findings.size(), 1u);
  auto listed = findings;
  const auto frozen = frozen_readings(record, 0.5);
  listed.insert(listed.end(), frozen.begin(), frozen.end());
  const std::string file = (tmp / "w.csv").string();
  EXPECT_EQ(quality_rows(record, listed), "1,5,85,out-of-range," + file + ":3\n" +
                                              "3,5,-0.5,frozen," + file + ":5\n" +
                                              "4,10,0.4,frozen," + file + ":6\n");
  EXPECT_EQ(count_reason(listed, QualityReason::frozen), 2u);
  drop_values(record, findings);
  EXPECT_TRUE(std::isnan(record.sensors[0].values[1]));
  EXPECT_EQ(record.sensors[0].values[2], 16);
}

}  // namespace
