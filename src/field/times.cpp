/*
 * Converts between the text of times and hours, counted from 1970-01-01 00:00 for dates, and finds
 * days and months in such hours. Reading runs a Scanner from left to right, and text that does not
 * fit to its end gives an empty optional, so callers can try one form after another. Hours stay on
 * the clock the text was written in: an offset is reported beside them and not applied. Calendar
 * rules come from the date library, and the rest is arithmetic in days of 24 hours.
 */
#include "field/times.hpp"

#include <date/date.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>

#include "text/numbers.hpp"

namespace {

// Reads text left to right; every read either takes what it wants or fails.
struct Scanner {
  // A view: the characters must outlive the scanner.
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
  // Moves on only when c is there, so a failed take leaves the way open to try another character.
  bool take(char c) {
    if (at < text.size() && text[at] == c) {
      ++at;
      return true;
    }
    return false;
  }
  // From min_digits to max_digits decimal digits; how many in digits.
  bool number(int& value, int min_digits, int max_digits, int* digits = nullptr) {
    int count = 0;
    value = 0;
    // Stops at max_digits and leaves the rest for the next read: "123" read with at most 2 gives
    // 12 and leaves "3". A read that fails for too few digits does not go back over those it took.
    while (at < text.size() && count < max_digits && text[at] >= '0' && text[at] <= '9') {
      value = value * 10 + (text[at] - '0');
      ++at;
      ++count;
    }
    if (digits != nullptr) {
      *digits = count;
    }
    return count >= min_digits;
  }
  void skip_spaces() {
    while (at < text.size() && text[at] == ' ') {
      ++at;
    }
  }
};

// The defaults are midnight, which is what a date without a time gets.
struct Clock {
  int hour = 0;
  int minute = 0;
  double second = 0;
};

// 24:00 is accepted only as the exact end of a day, so 2016-06-01 24:00 equals 2016-06-02 00:00.
// Days a month does not have, such as 30 February, are refused.
std::optional<double> civil_hours(int year, int month, int day, const Clock& clock) {
  const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                 date::day{static_cast<unsigned>(day)}};
  if (!ymd.ok() || clock.hour > 24 || clock.minute > 59 || clock.second >= 60 ||
      (clock.hour == 24 && (clock.minute != 0 || clock.second != 0))) {
    return std::nullopt;
  }
  // Whole days since 1970-01-01, negative before it: 1970-01-02 06:30 is 1 * 24 + 6 + 0.5 = 30.5.
  const auto days = date::sys_days{ymd}.time_since_epoch().count();
  return static_cast<double>(days) * 24.0 + clock.hour + clock.minute / 60.0 +
         clock.second / 3600.0;
}

// ":SS" or ":SS.fff" after the minutes, when there.
bool read_seconds(Scanner& in, double& second) {
  // No colon means no seconds, which is not a failure.
  if (!in.take(':')) {
    return true;
  }
  int whole = 0;
  if (!in.number(whole, 2, 2)) {
    return false;
  }
  second = whole;
  if (in.take('.')) {
    double scale = 0.1;
    int digit = 0;
    int digits = 0;
    // One digit at a time, each worth a tenth of the one before: ".25" adds 0.2 and 0.05. The
    // first character that is no digit ends the loop and is not taken.
    while (in.number(digit, 1, 1, &digits)) {
      second += digit * scale;
      scale /= 10;
    }
  }
  return true;
}

// "HH:MM[:SS]" and, for US times, " AM" or " PM".
bool read_clock(Scanner& in, Clock& clock, bool allow_meridiem) {
  if (!in.number(clock.hour, 1, 2) || !in.take(':') || !in.number(clock.minute, 2, 2) ||
      !read_seconds(in, clock.second)) {
    return false;
  }
  // Passes the space before AM or PM, and also one before an offset, as in "13:00 +02:00".
  in.skip_spaces();
  // Without AM or PM allowed, whatever is left is for the caller to read or refuse.
  if (!allow_meridiem || in.done()) {
    return true;
  }
  const std::string_view rest = in.text.substr(in.at);
  const bool am = rest == "AM" || rest == "am";
  const bool pm = rest == "PM" || rest == "pm";
  if ((!am && !pm) || clock.hour < 1 || clock.hour > 12) {
    return false;
  }
  // 12 counts as 0 before the half day is added: 12 AM is 0, 12 PM is 12 and 1 PM is 13.
  clock.hour = (clock.hour % 12) + (pm ? 12 : 0);
  in.at = in.text.size();
  return true;
}

// "Z", "+hh:mm", "+hhmm" or "+hh" after an ISO time; in minutes.
bool read_offset(Scanner& in, std::optional<int>& offset_min) {
  if (in.take('Z')) {
    offset_min = 0;
    return true;
  }
  const bool east = in.take('+');
  if (!east && !in.take('-')) {
    // No sign means no offset: a success that leaves offset_min empty.
    return true;
  }
  int hours = 0, minutes = 0;
  if (!in.number(hours, 2, 2) || hours > 23) {
    return false;
  }
  const bool colon = in.take(':');
  // Minutes may be missing only when the text ends right after the hours: "+05" passes, "+05:"
  // does not, and "+0530" needs no colon.
  if ((colon || !in.done()) && (!in.number(minutes, 2, 2) || minutes > 59)) {
    return false;
  }
  // The sign covers the minutes too: "-03:30" is -(180 + 30) = -210.
  offset_min = (east ? 1 : -1) * (hours * 60 + minutes);
  return true;
}

// offset_min may be set even though the date is then refused, so it counts only beside a returned
// value.
std::optional<double> read_iso(std::string_view text, std::optional<int>& offset_min) {
  Scanner in{text};
  int year = 0, month = 0, day = 0;
  if (!in.number(year, 4, 4) || !in.take('-') || !in.number(month, 2, 2) || !in.take('-') ||
      !in.number(day, 2, 2)) {
    return std::nullopt;
  }
  Clock clock;
  // A date alone is midnight. Anything after it has to start with 'T' or a space and a clock, so
  // an offset cannot follow a bare date.
  if (!in.done() && !((in.take('T') || in.take(' ')) && read_clock(in, clock, false))) {
    return std::nullopt;
  }
  if (!read_offset(in, offset_min)) {
    return std::nullopt;
  }
  return in.done() ? civil_hours(year, month, day, clock) : std::nullopt;
}

// "6/1/16 13:00", "01.06.2016 13:00": two fields of one or two digits and a
// year of two or four, separated by separator; the first field the day
// when day_first. AM and PM only after a slashed date.
std::optional<double> read_numeric_date(std::string_view text, char separator, bool day_first) {
  Scanner in{text};
  int year = 0, first = 0, second = 0, year_digits = 0;
  if (!in.number(first, 1, 2) || !in.take(separator) || !in.number(second, 1, 2) ||
      !in.take(separator) || !in.number(year, 2, 4, &year_digits) || year_digits == 3) {
    return std::nullopt;
  }
  // Two digits are always in the 2000s: 16 is 2016 and 99 is 2099.
  year += year_digits == 2 ? 2000 : 0;
  Clock clock;
  in.skip_spaces();
  if (!in.done() && !read_clock(in, clock, separator == '/')) {
    return std::nullopt;
  }
  return in.done()
             ? civil_hours(year, day_first ? second : first, day_first ? first : second, clock)
             : std::nullopt;
}

// Month first: "6/1/16" is 1 June 2016.
std::optional<double> read_us(std::string_view text) {
  return read_numeric_date(text, '/', false);
}

// Plain hours, read by the one grammar of numbers.
std::optional<double> read_hours(std::string_view text) {
  return read_finite_number(text);
}

}  // namespace

// The forms do not overlap, as a date needs its dashes or slashes: "2016" alone falls through to
// plain hours, marked as not dated.
std::optional<ParsedTime> parse_time(std::string_view text) {
  std::optional<int> offset_min;
  if (const auto hours = read_iso(text, offset_min)) {
    return ParsedTime{*hours, true, offset_min};
  }
  if (const auto hours = read_us(text)) {
    return ParsedTime{*hours, true, std::nullopt};
  }
  if (const auto hours = read_hours(text)) {
    return ParsedTime{*hours, false, std::nullopt};
  }
  return std::nullopt;
}

namespace {

std::optional<TimeReadings> read_with_format(std::string_view text, const std::string& format) {
  std::istringstream in{std::string(text)};
  // Local seconds keep the time as written; an offset that is read goes into its own variable and
  // does not shift them.
  date::local_seconds when{};
  std::chrono::minutes offset{0};
  in >> date::parse(format, when, offset);
  // The whole text has to be used up, so characters after the format's end are refused.
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) {
    return std::nullopt;
  }
  const double hours = static_cast<double>(when.time_since_epoch().count()) / 3600.0;
  TimeReadings readings{hours, hours, true, std::nullopt};
  // offset is 0 both for a UTC time and when none was asked for, so the format itself tells
  // whether an offset was stated.
  if (format.find("%z") != std::string::npos || format.find("%Ez") != std::string::npos) {
    readings.offset_min = static_cast<int>(offset.count());
  }
  return readings;
}

}  // namespace

std::optional<TimeReadings> read_time_readings(std::string_view text, const std::string& format) {
  if (!format.empty()) {
    return read_with_format(text, format);
  }
  // A slashed date may be read both ways, and both readings are returned: "6/1/2016" is 1 June or
  // 6 January, while "6/13/2016" has only the month-first one.
  if (text.find('/') != std::string_view::npos) {
    TimeReadings readings{read_numeric_date(text, '/', false), read_numeric_date(text, '/', true),
                          true, std::nullopt};
    if (readings.month_first || readings.day_first) return readings;
    return std::nullopt;
  }
  // "12.5" has no second dot, fails here and goes on to be read as hours.
  if (const auto hours = read_numeric_date(text, '.', true)) {
    return TimeReadings{hours, hours, true, std::nullopt};
  }
  const auto parsed = parse_time(text);
  if (!parsed) return std::nullopt;
  return TimeReadings{parsed->hours, parsed->hours, parsed->dated, parsed->offset_min};
}

// A sign is required unless the text is one of the three names, and hours may have one digit: "-6"
// is -360 and "+0530" is 330.
std::optional<int> parse_utc_offset(std::string_view text) {
  if (text == "Z" || text == "UTC" || text == "GMT") {
    return 0;
  }
  Scanner in{text};
  const bool east = in.take('+');
  if (!east && !in.take('-')) {
    return std::nullopt;
  }
  int hours = 0, minutes = 0;
  if (!in.number(hours, 1, 2) || hours > 23) {
    return std::nullopt;
  }
  const bool colon = in.take(':');
  if ((colon || !in.done()) && (!in.number(minutes, 2, 2) || minutes > 59)) {
    return std::nullopt;
  }
  return in.done() ? std::optional<int>((east ? 1 : -1) * (hours * 60 + minutes)) : std::nullopt;
}

std::optional<int> header_utc_offset(std::string_view header) {
  for (const std::string_view name : {"GMT", "UTC"}) {
    const std::size_t at = header.find(name);
    if (at == std::string_view::npos) continue;
    std::string_view rest = header.substr(at + name.size());
    // "Date Time, GMT-06:00" leaves "-06:00", which is -360. A name with nothing after it counts
    // as offset 0; one followed by something else is passed over and the next name tried.
    rest = rest.substr(0, rest.find_first_of(" ,;)"));
    if (const auto offset = rest.empty() ? std::optional<int>(0) : parse_utc_offset(rest)) {
      return offset;
    }
  }
  return std::nullopt;
}

std::string utc_offset_name(int offset_min) {
  if (offset_min == 0) return "UTC";
  // The sign is taken off first, since / and % would carry it into both parts: -210 becomes 210,
  // then 3 and 30, for "UTC-03:30".
  const int size = offset_min < 0 ? -offset_min : offset_min;
  const std::string hh = std::to_string(size / 60);
  const std::string mm = std::to_string(size % 60);
  return std::string("UTC") + (offset_min < 0 ? "-" : "+") + (hh.size() < 2 ? "0" : "") + hh + ":" +
         (mm.size() < 2 ? "0" : "") + mm;
}

// The date library's calendar, written without its streams: a year's
// series.csv writes tens of thousands of times, and a stream's setting up
// for each cost more than the fit's model runs.
std::string iso_time(double hours) {
  // Rounded to whole seconds before the split, so a sum of fractions just short of a minute
  // carries over instead of showing 59 seconds.
  const auto seconds = std::chrono::seconds{std::llround(hours * 3600.0)};
  const date::sys_seconds when{seconds};
  // Floor, not truncation, so that before 1970 the day is the earlier one and the clock stays at
  // or above 0.
  const auto day = date::floor<date::days>(when);
  const date::year_month_day ymd{day};
  const date::hh_mm_ss<std::chrono::seconds> clock{when - day};
  const int year = static_cast<int>(ymd.year());
  char text[64];
  // "%Y": four digits at least, and a sign before them.
  int n = std::snprintf(
      text, sizeof text, year < 0 ? "%05d-%02u-%02uT%02d:%02d" : "%04d-%02u-%02uT%02d:%02d", year,
      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
      static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()));
  // Seconds appear only when they are not zero.
  if (clock.seconds().count() != 0) {
    n += std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n), ":%02d",
                       static_cast<int>(clock.seconds().count()));
  }
  return {text, static_cast<std::size_t>(n)};
}

std::string record_time(double hours, bool dated) {
  return dated ? iso_time(hours) : exact_number(hours);
}

namespace {

// Rounds down for negative hours too: -1 is in day -1, 31 December 1969.
date::sys_days day_of(double hours) {
  return date::sys_days{date::days{static_cast<std::int64_t>(std::floor(hours / 24.0))}};
}

double hours_of(date::sys_days day) {
  return static_cast<double>(day.time_since_epoch().count()) * 24.0;
}

}  // namespace

double midnight_hours(int year, unsigned month, unsigned day) {
  return hours_of(date::sys_days{date::year{year} / date::month{month} / date::day{day}});
}

// c_encoding counts from Sunday as 0, so adding 6 modulo 7 makes Monday 0 and Sunday 6. Hour 0 was
// a Thursday: (4 + 6) % 7 = 3.
int weekday_monday_first(double hours) {
  return static_cast<int>((date::weekday{day_of(hours)}.c_encoding() + 6) % 7);
}

double first_of_month_hours(double hours) {
  const date::year_month_day ymd{day_of(hours)};
  return hours_of(date::sys_days{ymd.year() / ymd.month() / date::day{1}});
}

// The step is made on year and month alone, so 31 January needs no 31 February on the way, and
// December carries into the next year.
double first_of_next_month_hours(double hours) {
  const date::year_month_day ymd{day_of(hours)};
  const date::year_month next = ymd.year() / ymd.month() + date::months{1};
  return hours_of(date::sys_days{next / date::day{1}});
}
