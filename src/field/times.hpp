// The times a record may be written in, read and written back: ISO 8601
// ("2016-06-01 13:00", "2016-06-01T13:00:00", a date alone for midnight), the
// month/day/year of US spreadsheets ("6/1/16 13:00", "6/1/2016 1:00 PM"; a
// two-digit year is 20xx) and plain hours ("36.5").
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A time as read: hours since 1970-01-01 00:00 for a date, the number itself
// for plain hours.
struct ParsedTime {
  double hours = 0;
  bool dated = false;
};

// The time that text spells, or nothing when it spells none (a date that
// does not exist, 25:00, a word).
std::optional<ParsedTime> parse_time(std::string_view text);

// A date and time as hours since 1970-01-01 00:00: "2016-06-01T13:00", with
// ":SS" only when there are seconds. Rounded to the second.
std::string iso_time(double hours);

// A record's time as written in its output files: ISO 8601 when the record
// had dates, the shortest exact number of hours otherwise.
std::string record_time(double hours, bool dated);

// Hours since 1970-01-01 00:00 at midnight of the civil date; the weekday
// (0 Monday … 6 Sunday) and the first of the month of the day holding hours.
double midnight_hours(int year, unsigned month, unsigned day);
int weekday_monday_first(double hours);
double first_of_month_hours(double hours);
double first_of_next_month_hours(double hours);
