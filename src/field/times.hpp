// The times a record may be written in, read and written back: ISO 8601
// ("2016-06-01 13:00", "2016-06-01T13:00:00", a date alone for midnight, an
// offset from UTC after the time: "Z", "+02:00"), day/month/year with dots
// ("01.06.2016 13:00"), slashed dates day or month first ("6/1/16 13:00",
// "6/1/2016 1:00 PM"; a two-digit year is 20xx), a strftime-like format of
// the user's, and plain hours ("36.5").
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A time as read: hours since 1970-01-01 00:00 for a date, the number itself
// for plain hours; the offset from UTC (minutes) when the text states one.
struct ParsedTime {
  double hours = 0;
  bool dated = false;
  std::optional<int> offset_min;
};

// The time that text spells, or nothing when it spells none (a date that
// does not exist, 25:00, a word). A slashed date is read month first here;
// read_time_readings gives both of its readings.
std::optional<ParsedTime> parse_time(std::string_view text);

// A time cell of a file read every way the file may mean it: a slashed date
// both ways, when each gives a date that exists (01/06/2016: 6 January or 1
// June; 13/06/2016 only 13 June); any other time the one way, in both.
struct TimeReadings {
  std::optional<double> month_first;  // hours
  std::optional<double> day_first;
  bool dated = false;
  std::optional<int> offset_min;
};

// The readings of text: through format (strftime-like, "%d.%m.%Y %H:%M",
// through the date library; "%z" reads an offset) when it is not empty,
// else as parse_time with slashed dates read both ways and dotted dates day
// first. Nothing when text is not a time of those.
std::optional<TimeReadings> read_time_readings(std::string_view text, const std::string& format);

// An offset from UTC: "+02:00", "-0600", "+2", "Z" or "UTC"; in minutes.
std::optional<int> parse_utc_offset(std::string_view text);

// The offset a column header states: "GMT-06:00" or "UTC+02:00" in
// "Date Time, GMT-06:00"; nothing when it states none.
std::optional<int> header_utc_offset(std::string_view header);

// "UTC", "UTC+02:00", "UTC-06:00".
std::string utc_offset_name(int offset_min);

// A date and time as hours since 1970-01-01 00:00: "2016-06-01T13:00", with
// ":SS" only when there are seconds. Rounded to the second.
std::string iso_time(double hours);

// A record's time as written in its output files: ISO 8601 when the record
// had dates, the shortest exact number of hours otherwise.
std::string record_time(double hours, bool dated);

// The same in a CSV file: with the clock's offset ("2016-06-01T13:00-05:00")
// when the record had dates on a known clock, so that the file says itself
// which instant it means.
std::string record_time(double hours, bool dated, std::optional<int> utc_offset_min);

// Hours since 1970-01-01 00:00 at midnight of the civil date; the weekday
// (0 Monday … 6 Sunday) and the first of the month of the day holding hours.
double midnight_hours(int year, unsigned month, unsigned day);
int weekday_monday_first(double hours);
double first_of_month_hours(double hours);
double first_of_next_month_hours(double hours);
