#include "field/file_data.hpp"

#include <algorithm>
#include <cctype>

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

double read_time_cell(FileData& data, const std::string& cell, std::size_t line,
                      std::size_t column) {
  const auto parsed = parse_time(cell);
  if (!parsed) {
    throw InputError(
        place_message(data.file, line, column,
                      (cell.empty() ? std::string("no time") : "'" + cell + "' is not a time") +
                          " (2016-06-01 13:00, 2016-06-01T13:00:00, 6/1/2016 1:00 PM or hours)"));
  }
  if (data.times_h.empty()) {
    data.dated = parsed->dated;
  } else if (parsed->dated != data.dated) {
    throw InputError(
        place_message(data.file, line, column,
                      "'" + cell + "' is " + (parsed->dated ? "a date" : "a number of hours") +
                          " where the times before it are " + (data.dated ? "dates" : "hours")));
  }
  return parsed->hours;
}

std::string time_order_reason(double time_h, double previous_h, bool dated) {
  const bool repeats = time_h == previous_h;
  return "time " + record_time(time_h, dated) + (repeats ? " repeats" : " goes backwards") +
         " (after " + record_time(previous_h, dated) +
         "); a change to summer time is a common cause: give the record in one clock, such as "
         "local standard time";
}

void append_time(FileData& data, double time_h, std::size_t line, std::size_t column) {
  if (!data.times_h.empty() && !(time_h > data.times_h.back())) {
    throw InputError(place_message(data.file, line, column,
                                   time_order_reason(time_h, data.times_h.back(), data.dated)));
  }
  data.times_h.push_back(time_h);
  data.lines.push_back(line);
  data.time_column = column;
}

double read_value_cell(const FileData& data, const CellReader& cells, const std::string& cell,
                       std::size_t line, std::size_t column) {
  const auto value = cells.read(cell);
  if (!value) {
    throw InputError(place_message(
        data.file, line, column,
        "'" + cell + "' is neither a number nor a missing value (" + cells.markers() + ")"));
  }
  return *value;
}

std::size_t find_time_column(const std::string& file, const std::vector<std::string>& header,
                             const std::string& requested) {
  if (!requested.empty()) {
    const auto found = std::find(header.begin(), header.end(), requested);
    if (found == header.end()) {
      throw InputError(place_message(file, 1, 0, "no column '" + requested + "' (--time-column)"));
    }
    return static_cast<std::size_t>(found - header.begin());
  }
  for (const bool exact : {true, false}) {
    for (std::size_t k = 0; k < header.size(); ++k) {
      const std::string name = lower_case(header[k]);
      const bool named =
          name == "time" || name == "date" || name == "datetime" || name == "timestamp";
      const bool starts = name.rfind("time", 0) == 0 || name.rfind("date", 0) == 0;
      if (exact ? named : starts) {
        return k;
      }
    }
  }
  throw InputError(place_message(
      file, 1, 0,
      "no time column (named time, date, datetime or timestamp, or starting with time or "
      "date; --time-column NAME picks another)"));
}
