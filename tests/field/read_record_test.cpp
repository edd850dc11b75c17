// Each layout read as loggers and spreadsheets write it: quoting, a
// byte-order mark, missing markers, the three ways of writing a time and a
// record in several files given out of order.
#include "field/read_record.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "field/times.hpp"
#include "support/files.hpp"

namespace {

std::string uscrn_line(const std::string& station, const std::string& day, const std::string& hhmm,
                       const std::string& soil) {
  std::string line = station + " 20160601 0100 " + day + " " + hhmm;
  for (int field = 6; field <= 33; ++field) line += " 1.0";
  return line + " " + soil + "\n";
}

TEST(ReadRecord, WideCsvWithQuotingBomAndMissingValues) {
  const TempDir tmp;
  write_file(
      tmp / "w.csv",
      "\xEF\xBB\xBF\"station, name\",Date,\"T5cm\",soil_temp_10cm,T_0.5m,air_temp_2m,\"200 mm\"\n"
      "\"Lund, SE\",6/1/16 1:00 PM,20.5,18,NA,25,-99.000\n"
      "x,6/1/2016 14:00,\"21\",,13.25,26,-9999\n"
      "y,6/1/2016 3:00 PM,22,19,xx,27,17\n");
  ReadOptions options;
  options.missing = {"xx"};
  const Record r = read_record({(tmp / "w.csv").string()}, options);
  EXPECT_EQ(r.layout, "wide");
  ASSERT_TRUE(r.dated);
  EXPECT_EQ(iso_time(r.times_h[0]), "2016-06-01T13:00");
  EXPECT_EQ(r.times_h[2] - r.times_h[0], 2.0);
  ASSERT_EQ(r.sensors.size(), 4u);  // the air temperature is not a sensor
  EXPECT_EQ(r.sensors[0].name, "T5cm");
  EXPECT_EQ(r.sensors[0].values[0], 20.5);
  EXPECT_EQ(r.sensors[0].values[1], 21);  // quoted
  EXPECT_EQ(r.sensors[1].depth_cm, 10);
  EXPECT_TRUE(std::isnan(r.sensors[1].values[1]));  // empty
  EXPECT_EQ(r.sensors[2].name, "200 mm");
  EXPECT_EQ(r.sensors[2].depth_cm, 20);
  EXPECT_TRUE(std::isnan(r.sensors[2].values[0]));  // -99.000
  EXPECT_TRUE(std::isnan(r.sensors[2].values[1]));  // -9999
  EXPECT_EQ(r.sensors[2].values[2], 17);
  EXPECT_EQ(r.sensors[3].depth_cm, 50);
  EXPECT_TRUE(std::isnan(r.sensors[3].values[0]));  // NA
  EXPECT_EQ(r.sensors[3].values[1], 13.25);
  EXPECT_TRUE(std::isnan(r.sensors[3].values[2]));  // --missing xx
}

TEST(ReadRecord, TidyCsvLikeHistoryWithAColumnChosen) {
  const TempDir tmp;
  write_file(tmp / "t.csv",
             "step,time_h,depth_cm,numerical_C,closed_form_C\n"
             "1,0.5,1,20,21\n1,0.5,3,18,NaN\n"
             "2,1.0,1,19,20\n2,1.0,3,17.5,16\n2,1.0,5,15,15.5\n");
  ReadOptions options;
  options.column = "closed_form_C";
  const Record r = read_record({(tmp / "t.csv").string()}, options);
  EXPECT_EQ(r.layout, "tidy");
  EXPECT_FALSE(r.dated);
  EXPECT_EQ(r.times_h, (std::vector<double>{0.5, 1.0}));
  ASSERT_EQ(r.sensors.size(), 3u);
  EXPECT_EQ(r.sensors[0].values, (std::vector<double>{21, 20}));
  EXPECT_TRUE(std::isnan(r.sensors[1].values[0]));
  EXPECT_EQ(r.sensors[1].values[1], 16);
  EXPECT_TRUE(std::isnan(r.sensors[2].values[0]));  // 5 cm first seen at the second time
  EXPECT_EQ(r.sensors[2].values[1], 15.5);
}

TEST(ReadRecord, UscrnFilesJoinInTimeOrder) {
  const TempDir tmp;
  write_file(tmp / "2017.txt", uscrn_line("53878", "20170101", "0100", "1 2 3 4 5"));
  write_file(tmp / "2016.txt", uscrn_line("53878", "20161231", "2300", "6 7 -9999.0 9 10") +
                                   uscrn_line("53878", "20161231", "2400", "11 12 13 14 15"));
  const Record r = read_record({(tmp / "2017.txt").string(), (tmp / "2016.txt").string()}, {});
  EXPECT_EQ(r.layout, "uscrn");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(iso_time(r.times_h[0]), "2016-12-31T23:00");
  EXPECT_EQ(iso_time(r.times_h[1]), "2017-01-01T00:00");
  ASSERT_EQ(r.sensors.size(), 5u);
  EXPECT_EQ(r.sensors[4].depth_cm, 100);
  EXPECT_EQ(r.sensors[0].values, (std::vector<double>{6, 11, 1}));
  EXPECT_TRUE(std::isnan(r.sensors[2].values[0]));
}

TEST(Times, EveryWrittenFormReadsAsTheSameHour) {
  const double hour = parse_time("2016-06-01T13:00").value().hours;
  for (const char* text : {"2016-06-01 13:00", "2016-06-01T13:00:00", "6/1/16 13:00",
                           "6/1/2016 1:00 PM", "06/01/2016 01:00 pm"}) {
    const auto parsed = parse_time(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->hours, hour) << text;
    EXPECT_TRUE(parsed->dated);
  }
  EXPECT_EQ(parse_time("2016-06-01")->hours, hour - 13);
  EXPECT_EQ(parse_time("36.5")->hours, 36.5);
  EXPECT_FALSE(parse_time("36.5")->dated);
  for (const char* bad :
       {"2016-02-30", "2016-06-01 25:00", "13/1/2016", "6/1/2016 13:00 PM", "noon", ""}) {
    EXPECT_FALSE(parse_time(bad)) << bad;
  }
}

}  // namespace
