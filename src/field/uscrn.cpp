// The hourly02 files of the US Climate Reference Network: one line per hour
// of 38 whitespace-separated fields, no header, one station and year a file.
#include <array>
#include <limits>

#include "field/file_data.hpp"
#include "field/site.hpp"
#include "field/times.hpp"

namespace {

// Field numbers count from 1, as the columns in error messages do, so each lookup in the split
// fields subtracts 1.
constexpr std::size_t uscrn_fields = 38;
constexpr std::size_t wbanno_field = 1;    // station number
constexpr std::size_t lst_date_field = 4;  // local standard time: YYYYMMDD
constexpr std::size_t lst_time_field = 5;  // HHMM
constexpr std::size_t longitude_field = 7;
constexpr std::size_t latitude_field = 8;
constexpr std::size_t first_soil_field = 34;
// In the order of the file's fields: 5 cm is field 34 and 100 cm is field 38, the last one.
constexpr std::array<double, 5> soil_depths_cm = {5, 10, 20, 50, 100};

// A run of blanks separates once, and '\r' counts as blank, so CRLF endings leave no trace and a
// blank line gives no fields. The views point into line's text, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (true) {
    at = line.find_first_not_of(" \t\r", at);
    if (at == std::string_view::npos) break;
    // The last field may have no blank after it; find_first_of then returns npos, which min turns
    // into the line's end.
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// A date and time field (LST_DATE and LST_TIME, or the UTC pair) as hours
// since 1970; HHMM from 0000 to 2400.
double field_hours(const FileData& data, const std::vector<std::string_view>& fields,
                   std::size_t date_field, std::size_t time_field, std::size_t line) {
  const std::string_view day = fields[date_field - 1];
  const std::string_view clock = fields[time_field - 1];
  // Exactly the given number of digits and nothing else, so a sign or a shortened "100" for 0100
  // is refused.
  const auto whole = [](std::string_view text, std::size_t digits, int& value) {
    value = 0;
    if (text.size() != digits) return false;
    for (const char c : text) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    return true;
  };
  int ymd = 0, hhmm = 0;
  if (!whole(day, 8, ymd)) {
    throw InputError(place_message(data.file, line, date_field,
                                   "'" + std::string(day) + "' is not a date as YYYYMMDD"));
  }
  // 2400 passes as the end of the day, while 2401 and 1260 are refused. The range tests run only
  // once the digits have been read.
  if (!whole(clock, 4, hhmm) || hhmm % 100 > 59 || hhmm > 2400) {
    throw InputError(place_message(data.file, line, time_field,
                                   "'" + std::string(clock) + "' is not a time as HHMM"));
  }
  const std::string iso = std::string(day.substr(0, 4)) + "-" + std::string(day.substr(4, 2)) +
                          "-" + std::string(day.substr(6, 2));
  // The digits alone do not make a date: 20230230 gets this far and is refused when parse_time
  // finds no such day.
  const auto midnight = parse_time(iso);
  if (!midnight) {
    throw InputError(place_message(data.file, line, date_field,
                                   "'" + std::string(day) + "' is not a date that exists"));
  }
  const int hours = hhmm / 100;  // HHMM
  const int minutes = hhmm % 100;
  // 1330 adds 13.5 hours to midnight; 2400 adds 24, the same instant as 0000 of the next day.
  return midnight->hours + hours + minutes / 60.0;
}

// Adds one line's time and its five soil values to data. Blank lines add nothing; a line that does
// not fit throws, which ends the reading of the file.
void read_uscrn_line(FileData& data, CellReader& cells, std::string_view line_text,
                     std::size_t line) {
  const auto fields = split_fields(line_text);
  if (fields.empty()) return;
  // Checked before any field is used, because the lookups below index fixed positions without a
  // check of their own.
  if (fields.size() != uscrn_fields) {
    throw InputError(place_message(
        data.file, line, 0,
        std::to_string(fields.size()) + " fields where a USCRN hourly02 line has 38"));
  }
  const std::string station(fields[wbanno_field - 1]);
  if (data.station.empty()) data.station = station;
  if (station != data.station) {
    throw InputError(place_message(data.file, line, wbanno_field,
                                   "station " + station + " where the lines before are station " +
                                       data.station + " (WBANNO)"));
  }
  // Latitude stands for the pair: both are read from the first line that has fields, and longitude
  // is stored first, so a set latitude means both are there.
  if (!data.latitude_deg) {
    data.longitude_deg = read_coordinate(data.file, std::string(fields[longitude_field - 1]), line,
                                         longitude_field, 180);
    data.latitude_deg = read_coordinate(data.file, std::string(fields[latitude_field - 1]), line,
                                        latitude_field, 90);
  }
  data.dated = true;
  // Local standard time: the station's solar day, and no hour repeated or
  // skipped by summer time.
  const double lst = field_hours(data, fields, lst_date_field, lst_time_field, line);
  append_time(data, lst, line, lst_date_field);
  // Every line gives each sensor one value, which keeps the five series equally long. For k = 3
  // (50 cm) the column is 37, found at fields[36].
  for (std::size_t k = 0; k < soil_depths_cm.size(); ++k) {
    const std::size_t column = first_soil_field + k;
    data.sensors[k].values.push_back(
        read_value_cell(data, cells, std::string(fields[column - 1]), line, column));
  }
}

}  // namespace

// With no header to read, the five sensors are set up first, in depth order, and the lines then
// fill them by position.
FileData read_uscrn(const std::string& file, const std::string& text, const ReadOptions& options) {
  FileData data;
  data.file = file;
  for (const double depth : soil_depths_cm) {
    data.sensors.push_back({"SOIL_TEMP_" + std::to_string(static_cast<int>(depth)), depth, {}});
    // The size before the push runs from 0 to 4, giving columns 34 to 38 in step with the sensors.
    data.sensor_columns.push_back(first_soil_field + data.sensor_columns.size());
  }
  data.clock = "local standard time (LST_DATE, LST_TIME)";
  CellReader cells(options.missing);
  std::size_t line = 1;
  // Blank lines advance line too, so messages give the file's own line numbers.
  for (std::size_t start = 0; start < text.size(); ++line) {
    std::size_t end = text.find('\n', start);
    // A last line without a newline runs to the end of the text; after a final newline, start
    // equals the size and the loop ends without an extra line.
    end = end == std::string::npos ? text.size() : end;
    read_uscrn_line(data, cells, std::string_view(text).substr(start, end - start), line);
    start = end + 1;
  }
  // A file of nothing but blank lines is refused here as well, since such lines return before
  // anything is added.
  if (data.lines.empty()) {
    throw InputError(place_message(file, 0, 0, "empty: no USCRN hourly02 lines"));
  }
  settle_times(data);
  return data;
}
