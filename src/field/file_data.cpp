/*
 * Gathers the times of one file, checks its cells as they are read, and settles how a CSV file is
 * cut. A time passes through read_time_cell, which checks it against the times before it, and then
 * append_time, which stores its month-first and day-first readings in data.pending. A later row
 * may be the one that shows the order, so settle_times chooses between them after the last row and
 * fills times_h. Refusals are thrown as InputError.
 */
#include "field/file_data.hpp"

#include <date/date.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

#include "field/csv_rows.hpp"
#include "field/times.hpp"

std::string place_message(const std::string& file, std::size_t line, std::size_t column,
                          const std::string& reason) {
  std::string text = file;
  if (line > 0) {
    text += ", line " + std::to_string(line);
  }
  if (column > 0) {
    text += ", column " + std::to_string(column);
  }
  return text + ": " + reason;
}

std::string lower_case(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

namespace {

std::string not_a_time(const FileData& data, const std::string& cell) {
  const std::string what = cell.empty() ? std::string("no time") : "'" + cell + "' is not a time";
  if (!data.date_format.empty()) return what + " as --date-format '" + data.date_format + "'";
  return what +
         " (2016-06-01 13:00, 2016-06-01T13:00:00+02:00, 01.06.2016 13:00, 6/1/2016 1:00 PM, "
         "hours, or --date-format)";
}

// A slashed date that can be only one way round shows the file's order.
void note_date_order(FileData& data, const TimeReadings& r, const std::string& cell,
                     std::size_t line, std::size_t column) {
  PendingTimes& p = data.pending;
  // Text that is not a slashed date has two equal readings and proves nothing. Only the first
  // ambiguous date is kept, as the example for the message in settle_times.
  if (r.month_first && r.day_first) {
    if (*r.month_first != *r.day_first && p.ambiguous.line == 0) p.ambiguous = {line, cell};
    return;
  }
  // One reading is missing, so the cell proves the order: 13/6/2016 has no month-first reading and
  // counts for day first, 6/13/2016 the other way round.
  DateProof& proof = r.day_first ? p.day_first_proof : p.month_first_proof;
  const DateProof& other = r.day_first ? p.month_first_proof : p.day_first_proof;
  if (proof.line == 0) proof = {line, cell};
  // No single order could read both cells, so the later one is refused at once. settle_times
  // relies on this when it chooses by one proof.
  if (other.line > 0) {
    throw InputError(place_message(
        data.file, line, column,
        "'" + cell + "' can only be " + (r.day_first ? "day" : "month") + " first where line " +
            std::to_string(other.line) + "'s '" + other.text + "' can only be " +
            (r.day_first ? "month" : "day") + " first; give --date-format"));
  }
}

// The first time read decides whether the file states offsets. A mix would leave offsets_min
// shorter than the times, and settle_times pairs the two by index.
void note_offset(FileData& data, const TimeReadings& r, const std::string& cell, std::size_t line,
                 std::size_t column) {
  PendingTimes& p = data.pending;
  if (p.offset_stated.line == 0) {
    p.offset_stated = {line, cell};
    p.states_offsets = r.offset_min.has_value();
  } else if (r.offset_min.has_value() != p.states_offsets) {
    throw InputError(place_message(
        data.file, line, column,
        "'" + cell + "' " + (p.states_offsets ? "states no" : "states an") +
            " offset from UTC where line " + std::to_string(p.offset_stated.line) + "'s '" +
            p.offset_stated.text + "' " + (p.states_offsets ? "does" : "does not")));
  }
}

double or_nan(const std::optional<double>& value) {
  return value.value_or(std::numeric_limits<double>::quiet_NaN());
}

// NaN stands for a reading that does not exist and does not equal itself, so two missing readings
// need their own test to count as the same.
bool same(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace

TimeReadings read_time_cell(FileData& data, const std::string& cell, std::size_t line,
                            std::size_t column) {
  const auto readings = read_time_readings(cell, data.date_format);
  if (!readings) {
    throw InputError(place_message(data.file, line, column, not_a_time(data, cell)));
  }
  // Until a time is stored, the cell at hand sets the kind. times_h is tested too because
  // settle_times empties pending.
  if (data.pending.month_first.empty() && data.times_h.empty()) {
    data.dated = readings->dated;
  } else if (readings->dated != data.dated) {
    throw InputError(
        place_message(data.file, line, column,
                      "'" + cell + "' is " + (readings->dated ? "a date" : "a number of hours") +
                          " where the times before it are " + (data.dated ? "dates" : "hours")));
  }
  note_date_order(data, *readings, cell, line, column);
  note_offset(data, *readings, cell, line, column);
  return *readings;
}

bool is_last_time(const FileData& data, const TimeReadings& readings) {
  const PendingTimes& p = data.pending;
  return !p.month_first.empty() && same(p.month_first.back(), or_nan(readings.month_first)) &&
         same(p.day_first.back(), or_nan(readings.day_first));
}

void append_time(FileData& data, const TimeReadings& readings, std::size_t line,
                 std::size_t column) {
  // Readings, lines and any offsets grow together, so that one index finds them all in
  // settle_times. data.dated stays as read_time_cell set it.
  data.pending.month_first.push_back(or_nan(readings.month_first));
  data.pending.day_first.push_back(or_nan(readings.day_first));
  if (readings.offset_min) data.pending.offsets_min.push_back(*readings.offset_min);
  data.lines.push_back(line);
  data.time_column = column;
}

void append_time(FileData& data, double time_h, std::size_t line, std::size_t column) {
  append_time(data, TimeReadings{time_h, time_h, true, std::nullopt}, line, column);
}

std::string time_order_reason(double time_h, double previous_h, bool dated) {
  const bool repeats = time_h == previous_h;
  return "time " + record_time(time_h, dated) + (repeats ? " repeats" : " goes backwards") +
         " (after " + record_time(previous_h, dated) +
         "); a change to summer time is a common cause: give the record in one clock, such as "
         "local standard time";
}

namespace {

// "1 June": a reading of an ambiguous date, for the message.
std::string day_and_month(double hours) {
  // Hours count from 1970-01-01, and floor goes to the earlier day: -1 hour is day -1, 31 December
  // 1969, where a plain cast would give 1 January 1970.
  const date::sys_days day{date::days{static_cast<long>(std::floor(hours / 24.0))}};
  const date::year_month_day ymd{day};
  return std::to_string(static_cast<unsigned>(ymd.day())) + " " + date::format("%B", day);
}

void refuse_unproved_order(const FileData& data, std::size_t index) {
  const PendingTimes& p = data.pending;
  throw InputError(place_message(
      data.file, p.ambiguous.line, data.time_column,
      "'" + p.ambiguous.text + "' could be " + day_and_month(p.day_first[index]) + " or " +
          day_and_month(p.month_first[index]) +
          ", and no date in the file shows which field is the day; give --date-format, such "
          "as '%d/%m/%Y %H:%M' (day first) or '%m/%d/%Y %H:%M' (month first)"));
}

}  // namespace

void settle_times(FileData& data) {
  PendingTimes& p = data.pending;
  const bool day_first = p.day_first_proof.line > 0;
  if (!day_first && p.month_first_proof.line == 0 && p.ambiguous.line > 0) {
    const auto at = std::find(data.lines.begin(), data.lines.end(), p.ambiguous.line);
    refuse_unproved_order(
        data, std::min(static_cast<std::size_t>(at - data.lines.begin()), data.lines.size() - 1));
  }
  // With day first proved, a time without a day-first reading would already have been refused by
  // note_date_order. Otherwise the month-first readings serve: they are proved, or equal to the
  // day-first ones as for 6/6/2016.
  std::vector<double> times = day_first ? std::move(p.day_first) : std::move(p.month_first);
  // This comes before the order check because local times can step back in autumn: 02:30+02:00
  // followed by 02:00+01:00 becomes 02:30 and 03:00 on the first clock.
  if (!p.offsets_min.empty()) {
    // Times that state their offsets (summer and winter) onto one clock.
    const int base = data.utc_offset_min.value_or(p.offsets_min.front());
    for (std::size_t k = 0; k < times.size(); ++k) {
      // With base 120, a time stating 60 moves (120 - 60) / 60.0 = 1 hour later. Integer division
      // would drop half hours.
      times[k] += (base - p.offsets_min[k]) / 60.0;
    }
    data.utc_offset_min = base;
  }
  for (std::size_t k = 1; k < times.size(); ++k) {
    // The negated comparison refuses a NaN along with repeats and steps back.
    if (!(times[k] > times[k - 1])) {
      throw InputError(place_message(data.file, data.lines[k], data.time_column,
                                     time_order_reason(times[k], times[k - 1], data.dated)));
    }
  }
  data.times_h = std::move(times);
  // The readings are used up. A second call would replace times_h with an empty vector, so this
  // runs once per file.
  data.pending = {};
}

double read_value_cell(const FileData& data, CellReader& cells, const std::string& cell,
                       std::size_t line, std::size_t column) {
  const auto value = cells.read(cell, line, column);
  if (!value) {
    throw InputError(place_message(
        data.file, line, column,
        "'" + cell + "' is neither a number nor a missing value (" + cells.markers() + ")"));
  }
  return *value;
}

std::size_t find_time_column(const std::string& file, const std::vector<std::string>& header,
                             const std::string& requested, std::size_t line) {
  if (!requested.empty()) {
    // A requested name must match the header exactly, case included, with no fallback to the usual
    // names.
    const auto found = std::find(header.begin(), header.end(), requested);
    if (found == header.end()) {
      throw InputError(
          place_message(file, line, 0, "no column '" + requested + "' (--time-column)"));
    }
    return static_cast<std::size_t>(found - header.begin());
  }
  // Two passes let a full name win over a prefix: in "Time zone, Date" the first pass picks Date,
  // although Time zone comes earlier. Within a pass the leftmost match wins.
  for (const bool exact : {true, false}) {
    for (std::size_t k = 0; k < header.size(); ++k) {
      const std::string name = lower_case(header[k]);
      const bool named = name == "time" || name == "date" || name == "datetime" ||
                         name == "timestamp" || name == "datum";
      const bool starts = name.rfind("time", 0) == 0 || name.rfind("date", 0) == 0;
      if (exact ? named : starts) {
        return k;
      }
    }
  }
  throw InputError(place_message(
      file, line, 0,
      "no time column (named time, date, datetime, timestamp or datum, or starting with time "
      "or date; --time-column NAME picks another)"));
}

CsvForm csv_form(const std::string& file, const std::string& text, const ReadOptions& options) {
  CsvForm form;
  const std::filesystem::path path(file);
  for (const auto& [name, depth] : options.sensors) {
    if (name == file || name == path.filename().string()) form.file_depth = depth;
  }
  // The name is asked only when no sensor option matched. stem drops the folders and the last
  // extension, so a depth in a folder's name does not count.
  if (!form.file_depth) form.file_depth = depth_from_name(path.stem().string());
  form.delimiter = options.delimiter != 0 ? options.delimiter : tell_delimiter(text);
  // Beside a comma delimiter the decimal mark defaults to a point. With another delimiter '\0'
  // leaves it to be told from the numbers.
  form.decimal = options.decimal != 0 ? options.decimal : form.delimiter == ',' ? '.' : '\0';
  if (form.delimiter == ',' && form.decimal == ',') {
    throw InputError("--decimal ',': the cells are separated by commas too; give --delimiter");
  }
  return form;
}
