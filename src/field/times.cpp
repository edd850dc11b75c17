#include "field/times.hpp"

#include <date/date.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "text/numbers.hpp"

namespace {

// Reads text left to right; every read either takes what it wants or fails.
struct Scanner {
  std::string_view text;
  std::size_t at = 0;

  bool done() const { return at == text.size(); }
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

struct Clock {
  int hour = 0;
  int minute = 0;
  double second = 0;
};

std::optional<double> civil_hours(int year, int month, int day, const Clock& clock) {
  const date::year_month_day ymd{date::year{year}, date::month{static_cast<unsigned>(month)},
                                 date::day{static_cast<unsigned>(day)}};
  if (!ymd.ok() || clock.hour > 24 || clock.minute > 59 || clock.second >= 60 ||
      (clock.hour == 24 && (clock.minute != 0 || clock.second != 0))) {
    return std::nullopt;
  }
  const auto days = date::sys_days{ymd}.time_since_epoch().count();
  return static_cast<double>(days) * 24.0 + clock.hour + clock.minute / 60.0 +
         clock.second / 3600.0;
}

// ":SS" or ":SS.fff" after the minutes, when there.
bool read_seconds(Scanner& in, double& second) {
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
  in.skip_spaces();
  if (!allow_meridiem || in.done()) {
    return true;
  }
  const std::string_view rest = in.text.substr(in.at);
  const bool am = rest == "AM" || rest == "am";
  const bool pm = rest == "PM" || rest == "pm";
  if ((!am && !pm) || clock.hour < 1 || clock.hour > 12) {
    return false;
  }
  clock.hour = (clock.hour % 12) + (pm ? 12 : 0);
  in.at = in.text.size();
  return true;
}

std::optional<double> read_iso(std::string_view text) {
  Scanner in{text};
  int year = 0, month = 0, day = 0;
  if (!in.number(year, 4, 4) || !in.take('-') || !in.number(month, 2, 2) || !in.take('-') ||
      !in.number(day, 2, 2)) {
    return std::nullopt;
  }
  Clock clock;
  if (!in.done() && !((in.take('T') || in.take(' ')) && read_clock(in, clock, false))) {
    return std::nullopt;
  }
  in.take('Z');
  return in.done() ? civil_hours(year, month, day, clock) : std::nullopt;
}

std::optional<double> read_us(std::string_view text) {
  Scanner in{text};
  int year = 0, month = 0, day = 0, year_digits = 0;
  if (!in.number(month, 1, 2) || !in.take('/') || !in.number(day, 1, 2) || !in.take('/') ||
      !in.number(year, 2, 4, &year_digits) || year_digits == 3) {
    return std::nullopt;
  }
  year += year_digits == 2 ? 2000 : 0;
  Clock clock;
  in.skip_spaces();
  if (!in.done() && !read_clock(in, clock, true)) {
    return std::nullopt;
  }
  return in.done() ? civil_hours(year, month, day, clock) : std::nullopt;
}

std::optional<double> read_hours(std::string_view text) {
  double value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') {
    ++first;
  }
  const auto result = std::from_chars(first, last, value);
  if (first == last || result.ec != std::errc{} || result.ptr != last || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<ParsedTime> parse_time(std::string_view text) {
  if (const auto hours = read_iso(text)) {
    return ParsedTime{*hours, true};
  }
  if (const auto hours = read_us(text)) {
    return ParsedTime{*hours, true};
  }
  if (const auto hours = read_hours(text)) {
    return ParsedTime{*hours, false};
  }
  return std::nullopt;
}

std::string iso_time(double hours) {
  const auto seconds = std::chrono::seconds{std::llround(hours * 3600.0)};
  const date::sys_seconds when{seconds};
  return date::format(seconds.count() % 60 == 0 ? "%Y-%m-%dT%H:%M" : "%Y-%m-%dT%H:%M:%S", when);
}

std::string record_time(double hours, bool dated) {
  return dated ? iso_time(hours) : exact_number(hours);
}

namespace {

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

int weekday_monday_first(double hours) {
  return static_cast<int>((date::weekday{day_of(hours)}.c_encoding() + 6) % 7);
}

double first_of_month_hours(double hours) {
  const date::year_month_day ymd{day_of(hours)};
  return hours_of(date::sys_days{ymd.year() / ymd.month() / date::day{1}});
}

double first_of_next_month_hours(double hours) {
  const date::year_month_day ymd{day_of(hours)};
  const date::year_month next = ymd.year() / ymd.month() + date::months{1};
  return hours_of(date::sys_days{next / date::day{1}});
}
