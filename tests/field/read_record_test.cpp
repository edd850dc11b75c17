// Each layout read as loggers and spreadsheets write it: quoting, a
// byte-order mark, missing markers, the three ways of writing a time and a
// record in several files given out of order.
#include "field/read_record.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "field/site.hpp"
#include "field/times.hpp"
#include "support/files.hpp"

namespace {

// Builds one line in the uscrn layout. The date and hour in fields 2 and 3 are the same on every
// line, so the times the tests expect can only come from day and hhmm in fields 4 and 5.
std::string uscrn_line(const std::string& station, const std::string& day, const std::string& hhmm,
                       const std::string& soil) {
  std::string line = station + " 20160601 0100 " + day + " " + hhmm;
  // Fields 6 to 33 are 28 fillers, which puts the first value of soil in field 34. Changing the
  // count would shift the soil values into other columns.
  for (int field = 6; field <= 33; ++field) line += " 1.0";
  return line + " " + soil + "\n";
}

TEST(ReadRecord, WideCsvWithQuotingBomAndMissingValues) {
  const TempDir tmp;
  write_file(
      tmp / "w.csv",
      "\xEF\xBB\xBF\"station, name\",Date,\"T5cm\",soil_temp_10cm,T_0.5m,air_temp_2m,\"200 mm\"\n"
      "\"Lund, SE\",6/13/16 1:00 PM,20.5,18,NA,25,-99.000\n"
      "x,6/13/2016 14:00,\"21\",,13.25,26,-9999\n"
      "y,6/13/2016 3:00 PM,22,19,xx,27,17\n");
  ReadOptions options;
  // The extra marker adds to the built-in ones: NA, -99.000, -9999 and an empty cell must still
  // read as missing while it is set.
  options.missing = {"xx"};
  const Record r = read_record({(tmp / "w.csv").string()}, options);
  EXPECT_EQ(r.layout, "wide");
  ASSERT_TRUE(r.dated);
  EXPECT_EQ(iso_time(r.times_h[0]), "2016-06-13T13:00");  // 13 is no month: month first
  EXPECT_EQ(r.times_h[2] - r.times_h[0], 2.0);
  ASSERT_EQ(r.sensors.size(), 4u);  // the air temperature is not a sensor
  EXPECT_EQ(r.sensors[0].name, "T5cm");
  EXPECT_EQ(r.sensors[0].values[0], 20.5);
  EXPECT_EQ(r.sensors[0].values[1], 21);  // quoted
  EXPECT_EQ(r.sensors[1].depth_cm, 10);
  EXPECT_TRUE(std::isnan(r.sensors[1].values[1]));  // empty
  // Sensors come out by depth, not in column order: the 200 mm column is last in the file, but its
  // 20 cm puts it before T_0.5m at 50 cm.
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
  // Both value columns could serve as the temperature. Their numbers differ (20 and 19 against 21
  // and 20 at 1 cm), so the checks below show which one was read.
  options.column = "closed_form_C";
  const Record r = read_record({(tmp / "t.csv").string()}, options);
  EXPECT_EQ(r.layout, "tidy");
  // Plain hours carry no calendar date, so the times stay 0.5 and 1.0 as written.
  EXPECT_FALSE(r.dated);
  EXPECT_EQ(r.times_h, (std::vector<double>{0.5, 1.0}));
  ASSERT_EQ(r.sensors.size(), 3u);
  EXPECT_EQ(r.sensors[0].values, (std::vector<double>{21, 20}));
  EXPECT_TRUE(std::isnan(r.sensors[1].values[0]));
  EXPECT_EQ(r.sensors[1].values[1], 16);
  EXPECT_TRUE(std::isnan(r.sensors[2].values[0]));  // 5 cm first seen at the second time
  EXPECT_EQ(r.sensors[2].values[1], 15.5);
  // Each value's own line, not its time's first.
  const std::string file = (tmp / "t.csv").string();
  EXPECT_EQ(r.source(1, 1), file + ":5");
  EXPECT_EQ(r.source(2, 1), file + ":6");
  EXPECT_EQ(r.source(2, 0), "");  // no value there
}

TEST(ReadRecord, UscrnFilesJoinInTimeOrder) {
  const TempDir tmp;
  // The later year is written and passed first, so the order checked below has to come from the
  // times and not from the argument list.
  write_file(tmp / "2017.txt", uscrn_line("53878", "20170101", "0100", "1 2 3 4 5"));
  write_file(tmp / "2016.txt", uscrn_line("53878", "20161231", "2300", "6 7 -9999.0 9 10") +
                                   uscrn_line("53878", "20161231", "2400", "11 12 13 14 15"));
  const Record r = read_record({(tmp / "2017.txt").string(), (tmp / "2016.txt").string()}, {});
  EXPECT_EQ(r.layout, "uscrn");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(iso_time(r.times_h[0]), "2016-12-31T23:00");
  // Hour 2400 closes its day: 20161231 2400 is midnight of 1 January 2017, one hour before the
  // 0100 line of the other file.
  EXPECT_EQ(iso_time(r.times_h[1]), "2017-01-01T00:00");
  ASSERT_EQ(r.sensors.size(), 5u);
  EXPECT_EQ(r.sensors[4].depth_cm, 100);
  // One value from each line in time order: 6 at 23:00, 11 at midnight, then 1 from the 2017 file.
  EXPECT_EQ(r.sensors[0].values, (std::vector<double>{6, 11, 1}));
  EXPECT_TRUE(std::isnan(r.sensors[2].values[0]));
  // Merged values keep their own file and line.
  EXPECT_EQ(r.source(0, 1), (tmp / "2016.txt").string() + ":2");
  EXPECT_EQ(r.source(4, 2), (tmp / "2017.txt").string() + ":1");
}

// The station and its coordinates come from the files' own columns or
// fields, in every layout; without them the record goes by its file's name.
TEST(ReadRecord, SiteIsReadWhereverTheFilesSayIt) {
  const TempDir tmp;
  write_file(tmp / "wide.csv",
             "Station,time,lat,T5cm,lon,T10cm\nFargo,1,46.9,20,-96.8,18\n,2,46.9,21,-96.8,19\n");
  write_file(tmp / "tidy.csv",
             "time,depth_cm,station,latitude,longitude,temperature\n"
             "1,5,Fargo,46.9,-96.8,20\n1,10,Fargo,46.9,-96.8,18\n");
  std::string uscrn = uscrn_line("53878", "20170101", "0100", "1 2 3 4 5");
  // The first match covers fields 6, 7 and 8. The new text keeps field 6 and sets field 7 to the
  // longitude and field 8 to the latitude; the pattern is 12 characters long, three times the four
  // of " 1.0".
  uscrn.replace(uscrn.find(" 1.0 1.0 1.0"), 12, " 1.0 -96.8 46.9");
  write_file(tmp / "CRNH0203-2017-ND_Fargo_1_NW.txt", uscrn);
  write_file(tmp / "plot_b.csv", "time,T5cm,T10cm\n1,20,18\n");
  const struct {
    const char* file;
    const char* station;
    bool located;
  } cases[] = {{"wide.csv", "Fargo", true},
               {"tidy.csv", "Fargo", true},
               {"CRNH0203-2017-ND_Fargo_1_NW.txt", "53878", true},
               {"plot_b.csv", "plot_b", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Record r = read_record({(tmp / c.file).string()}, {});
    // The second row of wide.csv leaves its station empty, which must not blank the name given by
    // the first row.
    EXPECT_EQ(station_name(r), c.station);
    // Stops the test on a mismatch, so that the latitude is not dereferenced below when it is
    // absent.
    ASSERT_EQ(r.latitude_deg.has_value(), c.located);
    // In wide.csv the coordinates stand between the temperature columns and must not be counted as
    // sensors.
    ASSERT_EQ(r.sensors.size(), std::string(c.file).ends_with(".txt") ? 5u : 2u);
    EXPECT_EQ(r.sensors[0].values[0], std::string(c.file).ends_with(".txt") ? 1 : 20);
    if (c.located) {
      EXPECT_EQ(*r.latitude_deg, 46.9);
      EXPECT_EQ(*r.longitude_deg, -96.8);
    }
  }
}

TEST(Times, EveryWrittenFormReadsAsTheSameHour) {
  // value() throws when this parse fails, which ends the test before the other forms are compared
  // with a meaningless hour.
  const double hour = parse_time("2016-06-01T13:00").value().hours;
  for (const char* text : {"2016-06-01 13:00", "2016-06-01T13:00:00", "6/1/16 13:00",
                           "6/1/2016 1:00 PM", "06/01/2016 01:00 pm"}) {
    const auto parsed = parse_time(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->hours, hour) << text;
    EXPECT_TRUE(parsed->dated);
  }
  // A date alone means its midnight, 13 hours before the 13:00 used above.
  EXPECT_EQ(parse_time("2016-06-01")->hours, hour - 13);
  EXPECT_EQ(parse_time("36.5")->hours, 36.5);
  EXPECT_FALSE(parse_time("36.5")->dated);
  // These are a day February lacks, an hour past the end of the day, a month 13, a 24-hour time
  // with PM, a word and an empty text. 13/1/2016 fails because parse_time takes slashed dates
  // month first; read_time_readings also offers the day-first reading.
  for (const char* bad :
       {"2016-02-30", "2016-06-01 25:00", "13/1/2016", "6/1/2016 13:00 PM", "noon", ""}) {
    EXPECT_FALSE(parse_time(bad)) << bad;
  }
}

// The same three hours at 5 and 10 cm as each layout writes them.
struct LayoutCase {
  const char* name;
  // Passed to read_record in this order. The names matter too, since a depth can be read from one.
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  ReadOptions options;
  const char* layout;
  const char* first;  // the first time, ISO
  // The clock the record should report, empty when neither the file nor the options state an
  // offset.
  const char* clock;
  // Empty when the file names no station; the toa5 case has it in the second field of its first
  // line, single quotes included.
  const char* station;
};

std::vector<LayoutCase> layout_cases() {
  ReadOptions day_first;
  // Each date in that case is 01/06, which is valid both ways, so the data cannot settle the
  // order. With the format it must be 1 June, not 6 January.
  day_first.date_format = "%d/%m/%Y %H:%M";
  // Used on the same content as the case where the separators are detected, so stating them must
  // give the same record as finding them.
  ReadOptions said;
  said.delimiter = ';';
  said.decimal = ',';
  ReadOptions offset;
  // The offset names the clock and does not move the times: -360 minutes gives UTC-06:00, and the
  // first time stays 00:00 as written.
  offset.utc_offset_min = -360;
  // Ends after the comma so that each logger file can add its own temperature heading. The offset
  // inside the time heading is what gives the expected UTC-06:00. The first file has its depth in
  // the LBL text, the second only in its file name, and the first stops an hour early, so the
  // merge itself must supply the missing value.
  const std::string logger_head = "\"Plot Title: site\"\n\"#\",\"Date Time, GMT-06:00\",";
  return {
      {"wide",
       {{"w.csv",
         "time,T5cm,T10cm\n2016-06-13 00:00,15.25,14\n2016-06-13 01:00,16.5,14.75\n"
         "2016-06-13 02:00,NA,15\n"}},
       offset,
       "wide",
       "2016-06-13T00:00",
       "UTC-06:00",
       ""},
      {"toa5",
       {{"t.dat",
         "\"TOA5\",\"Lund 'North'\",\"CR1000\",\"1234\",\"CR1000.Std.32\",\"CPU:soil.CR1\","
         "\"5678\",\"Hourly\"\n\"TIMESTAMP\",\"RECORD\",\"T5cm_Avg\",\"Tsoil_10cm_Avg\"\n"
         "\"TS\",\"RN\",\"Deg C\",\"Deg C\"\n\"\",\"\",\"Avg\",\"Avg\"\n"
         "\"2016-06-13 00:00:00\",0,15.25,14\n\"2016-06-13 01:00:00\",1,16.5,14.75\n"
         "\"2016-06-13 02:00:00\",2,\"NAN\",15\n"}},
       {},
       "toa5",
       "2016-06-13T00:00",
       "",
       "Lund 'North'"},
      {"semicolons, decimal commas, dotted dates",
       {{"s.csv",
         "Datum;T 5cm;T 10cm\n13.06.2016 00:00;15,25;14\n13.06.2016 01:00;16,5;14,75\n"
         "13.06.2016 02:00;;15\n"}},
       {},
       "wide",
       "2016-06-13T00:00",
       "",
       ""},
      {"tabs, decimal points",
       {{"t.tsv",
         "time\tT5cm\tT10cm\n2016-06-13T00:00\t15.25\t14\n2016-06-13T01:00\t16.5\t"
         "14.75\n2016-06-13T02:00\t\t15\n"}},
       {},
       "wide",
       "2016-06-13T00:00",
       "",
       ""},
      {"semicolons said outright",
       {{"s.csv",
         "Datum;T 5cm;T 10cm\n13.06.2016 00:00;15,25;14\n13.06.2016 01:00;16,5;14,75\n"
         "13.06.2016 02:00;;15\n"}},
       said,
       "wide",
       "2016-06-13T00:00",
       "",
       ""},
      {"slashed day first, shown by the day 13",
       {{"d.csv",
         "date,T5cm,T10cm\n13/06/2016 00:00,15.25,14\n13/06/2016 01:00,16.5,14.75\n"
         "13/06/2016 02:00,-9999,15\n"}},
       {},
       "wide",
       "2016-06-13T00:00",
       "",
       ""},
      {"slashed day first, said by --date-format",
       {{"d.csv",
         "date,T5cm,T10cm\n01/06/2016 00:00,15.25,14\n01/06/2016 01:00,16.5,14.75\n"
         "01/06/2016 02:00,,15\n"}},
       day_first,
       "wide",
       "2016-06-01T00:00",
       "",
       ""},
      {"one file per sensor, merged by time",
       {{"site_a.csv", logger_head +
                           "\"Temp, °C (LGR S/N: 10450001, SEN S/N: 10450001, LBL: 5cm)\"\n"
                           "1,06/13/16 12:00:00 AM,15.25\n2,06/13/16 01:00:00 AM,16.5\n"},
        {"plot_10cm.csv", logger_head + "\"Temp, °C (LGR S/N: 10450002, SEN S/N: 10450002)\"\n"
                                        "1,06/13/16 12:00:00 AM,14\n2,06/13/16 01:00:00 AM,14.75\n"
                                        "3,06/13/16 02:00:00 AM,15\n"}},
       {},
       "logger",
       "2016-06-13T00:00",
       "UTC-06:00",
       ""},
  };
}

TEST(ReadRecord, EveryLayoutGivesTheSameRecord) {
  const double nan = std::nan("");
  // One row per sensor, 5 cm then 10 cm, and one entry per hour. These quarters and halves are
  // exact in binary, so they can be compared with == below.
  const std::vector<std::vector<double>> values = {{15.25, 16.5, nan}, {14, 14.75, 15}};
  for (const LayoutCase& c : layout_cases()) {
    SCOPED_TRACE(c.name);
    // Made inside the loop because cases reuse file names such as s.csv and d.csv.
    const TempDir tmp;
    std::vector<std::string> files;
    for (const auto& [name, content] : c.files) {
      write_file(tmp / name, content);
      files.push_back((tmp / name).string());
    }
    const Record r = read_record(files, c.options);
    EXPECT_EQ(r.layout, c.layout);
    EXPECT_EQ(r.clock, c.clock);
    EXPECT_EQ(r.station, c.station);
    // A wrong size ends the whole test, later cases included, but keeps the indexing below within
    // bounds.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(iso_time(r.times_h[0]), c.first);
    EXPECT_EQ(r.times_h[2] - r.times_h[0], 2.0);
    ASSERT_EQ(r.sensors.size(), 2u);
    for (std::size_t s = 0; s < 2; ++s) {
      EXPECT_EQ(r.sensors[s].depth_cm, s == 0 ? 5 : 10);
      for (std::size_t k = 0; k < 3; ++k) {
        const double v = r.sensors[s].values[k];
        // NaN equals nothing, itself included, so a missing value needs its own test on both
        // sides.
        EXPECT_TRUE(v == values[s][k] || (std::isnan(v) && std::isnan(values[s][k])))
            << r.sensors[s].name << " at " << k << ": " << v;
      }
    }
  }
}

// Files on different clocks merge on UTC; within a file, summer time written
// with its offset is brought onto the file's first offset (02:00+01:00 is
// 03:00+02:00), so that no hour repeats.
TEST(ReadRecord, StatedClocksAreBroughtOntoUtc) {
  const TempDir tmp;
  write_file(tmp / "a.csv",
             "time,T5cm\n2016-10-30T01:00+02:00,1\n2016-10-30T02:00+02:00,2\n"
             "2016-10-30T02:00+01:00,3\n");
  write_file(tmp / "b.csv", "TIME UTC,T10cm\n2016-10-29 23:00,5\n2016-10-30 01:00,6\n");
  // On UTC the rows of a.csv fall at 23:00, 00:00 and 01:00: 01:00+02:00 is 23:00 the day before,
  // and 02:00+01:00 is 01:00. The rows of b.csv match the first and last of these, so three times
  // remain, not five.
  const Record r = read_record({(tmp / "a.csv").string(), (tmp / "b.csv").string()}, {});
  EXPECT_EQ(r.clock, "UTC");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(iso_time(r.times_h[0]), "2016-10-29T23:00");
  EXPECT_EQ(iso_time(r.times_h[2]), "2016-10-30T01:00");
  EXPECT_EQ(r.sensors[0].values, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(r.sensors[1].values[0], 5);
  // b.csv has no row at 00:00 UTC; the gap stays missing and is not filled from its neighbours.
  EXPECT_TRUE(std::isnan(r.sensors[1].values[1]));
  EXPECT_EQ(r.sensors[1].values[2], 6);
}

TEST(Times, SlashedDatesAreReadBothWaysAndFormatsThroughTheDateLibrary) {
  const auto both = read_time_readings("01/06/2016 13:00", "");
  ASSERT_TRUE(both && both->month_first && both->day_first);
  EXPECT_EQ(iso_time(*both->month_first), "2016-01-06T13:00");
  EXPECT_EQ(iso_time(*both->day_first), "2016-06-01T13:00");
  const auto one = read_time_readings("13/06/16 1:00 PM", "");
  ASSERT_TRUE(one && one->day_first);
  // 13 cannot be a month, so this reading is left empty and the caller can tell the order from
  // such a date.
  EXPECT_FALSE(one->month_first);
  EXPECT_EQ(iso_time(*read_time_readings("01.06.2016", "")->day_first), "2016-06-01T00:00");
  // %j is the day of the year. 2016 is a leap year, so January to May take 152 days and day 153 is
  // 1 June.
  const auto formatted = read_time_readings("2016.153 13:30 +0200", "%Y.%j %H:%M %z");
  ASSERT_TRUE(formatted);
  // A time read by a format is found in month_first, whatever order the format has. It keeps the
  // written 13:30; the offset is returned beside it, not subtracted.
  EXPECT_EQ(iso_time(*formatted->month_first), "2016-06-01T13:30");
  EXPECT_EQ(formatted->offset_min, 120);
  // The format must use up the whole text: the trailing x alone makes this fail.
  EXPECT_FALSE(read_time_readings("01/06/2016 13:00 x", "%d/%m/%Y %H:%M"));
  for (const auto& [text, minutes] : std::vector<std::pair<const char*, int>>{
           {"+02:00", 120}, {"-0600", -360}, {"+5", 300}, {"-03:30", -210}, {"UTC", 0}}) {
    // The sign applies to hours and minutes together: -03:30 is -(3 * 60 + 30) = -210, not -150.
    EXPECT_EQ(parse_utc_offset(text), minutes) << text;
  }
  // A sign is required, hours stop short of 24 and minutes short of 60. A short minute part is
  // refused, although a single hour digit as in +5 is accepted.
  for (const char* bad : {"2", "+24:00", "+02:60", "02:00", "+2:0"}) {
    EXPECT_FALSE(parse_utc_offset(bad)) << bad;
  }
  EXPECT_EQ(header_utc_offset("Date Time, GMT-06:00"), -360);
  // The way back from minutes must split the size and not the signed number: 210 is 3 h 30 min,
  // written with two digits each after the minus.
  EXPECT_EQ(utc_offset_name(-210), "UTC-03:30");
}

}  // namespace
