// Wide CSV: one row per time, a column per sensor whose depth its name says;
// TOA5 and one-series logger exports are wide CSV with more header lines.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "field/csv_rows.hpp"
#include "field/file_data.hpp"
#include "text/numbers.hpp"

// Air temperatures are not soil sensors, whatever height they name.
std::optional<double> depth_from_name(const std::string& name) {
  const std::string lower = lower_case(name);
  if (lower.find("air") != std::string::npos) {
    return std::nullopt;
  }
  std::optional<double> depth;
  for (std::size_t at = 0; at < lower.size(); ++at) {
    if (!std::isdigit(static_cast<unsigned char>(lower[at])) ||
        (at > 0 &&
         (std::isdigit(static_cast<unsigned char>(lower[at - 1])) || lower[at - 1] == '.'))) {
      continue;
    }
    std::size_t end = at;
    while (end < lower.size() &&
           (std::isdigit(static_cast<unsigned char>(lower[end])) || lower[end] == '.')) {
      ++end;
    }
    const auto number = read_finite_number(std::string_view(lower).substr(at, end - at));
    std::size_t unit = end;
    while (unit < lower.size() && (lower[unit] == ' ' || lower[unit] == '_')) {
      ++unit;
    }
    const std::string_view rest = std::string_view(lower).substr(unit);
    const auto is_unit = [&](std::string_view u) {
      return rest.substr(0, u.size()) == u &&
             (rest.size() == u.size() || !std::isalpha(static_cast<unsigned char>(rest[u.size()])));
    };
    if (number && is_unit("cm"))
      depth = *number;
    else if (number && is_unit("mm"))
      depth = *number / 10;
    else if (number && is_unit("m"))
      depth = *number * 100;
  }
  return depth;
}

namespace {

struct WideColumn {
  std::size_t index = 0;  // in the row
  std::size_t sensor = 0;
};

// A one-series export names its reading "Temp, °C (…)": a temperature
// column whose depth is not in its name.
bool is_temperature(const std::string& name) {
  const std::string lower = lower_case(name);
  return lower.find("air") == std::string::npos &&
         (lower.find("temp") != std::string::npos || lower.find("°c") != std::string::npos);
}

// The depth of column k: --sensor NAME, its name, or the file's own depth
// when the file holds one temperature column and says no depth in it.
std::optional<double> column_depth(const std::vector<std::string>& header, std::size_t k,
                                   std::size_t time_index, const ReadOptions& options,
                                   const CsvForm& form) {
  for (const auto& [name, given] : options.sensors) {
    if (name == header[k]) return given;
  }
  if (const auto depth = depth_from_name(header[k])) return depth;
  if (!form.file_depth || !is_temperature(header[k])) return std::nullopt;
  for (std::size_t j = 0; j < header.size(); ++j) {
    if (j != k && j != time_index && (depth_from_name(header[j]) || is_temperature(header[j]))) {
      return std::nullopt;
    }
  }
  return form.file_depth;
}

// The sensor columns of the header: named by --sensor, else with a depth.
std::vector<WideColumn> sensor_columns(FileData& data, const CsvRow& header, std::size_t time_index,
                                       const ReadOptions& options, const CsvForm& form) {
  std::vector<WideColumn> columns;
  for (std::size_t k = 0; k < header.fields.size(); ++k) {
    if (k == time_index) continue;
    const auto depth = column_depth(header.fields, k, time_index, options, form);
    if (!depth) continue;
    for (std::size_t s = 0; s < data.sensors.size(); ++s) {
      if (data.sensors[s].depth_cm == *depth) {
        throw InputError(place_message(
            data.file, header.line, k + 1,
            "depth " + short_number(*depth) + " cm given twice (columns " +
                std::to_string(data.sensor_columns[s]) + " and " + std::to_string(k + 1) + ")"));
      }
    }
    columns.push_back({k, data.sensors.size()});
    data.sensor_columns.push_back(k + 1);
    data.sensors.push_back({header.fields[k], *depth, {}});
  }
  return columns;
}

void check_named_sensors(const FileData& data, const CsvRow& header, const ReadOptions& options) {
  for (const auto& [name, depth] : options.sensors) {
    if (std::find(header.fields.begin(), header.fields.end(), name) == header.fields.end()) {
      throw InputError(place_message(data.file, header.line, 0,
                                     std::string("no column '")
                                         .append(name)
                                         .append("' (--sensor ")
                                         .append(name)
                                         .append("=")
                                         .append(short_number(depth))
                                         .append(")")));
    }
  }
  if (data.sensors.empty()) {
    throw InputError(place_message(
        data.file, header.line, 0,
        "no sensor column (a name with a depth, such as T5cm, soil_temp_10cm or T_0.5m, or "
        "--sensor NAME=DEPTH_CM; a file of one temperature column: its depth in the file name, "
        "such as site_10cm.csv, or --sensor FILE=DEPTH_CM)"));
  }
}

// Temperatures are read in °C only: a column in °F or K is refused rather
// than fitted in the wrong unit.
void check_unit(const FileData& data, const std::string& unit, std::size_t line,
                std::size_t column) {
  std::string lower = lower_case(unit);
  std::erase_if(lower, [](char c) { return c == ' ' || c == '_' || c == '.'; });
  const bool fahrenheit = lower.find("°f") != std::string::npos || lower == "f" ||
                          lower.find("degf") != std::string::npos ||
                          lower.find("fahrenheit") != std::string::npos;
  const bool kelvin = lower == "k" || lower == "degk" || lower == "kelvin";
  if (fahrenheit || kelvin) {
    throw InputError(place_message(data.file, line, column,
                                   "the unit '" + unit + "' is not °C; soillab fit reads " +
                                       "temperatures in °C (convert the column first)"));
  }
}

// What the rows before the data are: TOA5's four lines (the station, the
// header, the units, the processing), or title lines of one cell and the
// header.
struct WideHeader {
  std::size_t rows = 0;  // rows seen before the data
  bool found = false;    // the header has been read
  std::size_t width = 0;
  std::size_t time_index = 0;
  std::vector<WideColumn> columns;
  SiteColumns site;
};

void read_header(FileData& data, WideHeader& h, const CsvRow& row, const ReadOptions& options,
                 const CsvForm& form) {
  h.width = row.fields.size();
  h.time_index = find_time_column(data.file, row.fields, options.time_column, row.line);
  h.site = find_site_columns(row.fields);
  h.columns = sensor_columns(data, row, h.time_index, options, form);
  check_named_sensors(data, row, options);
  for (const auto& column : h.columns)
    check_unit(data, row.fields[column.index], row.line, column.index + 1);
  data.utc_offset_min = header_utc_offset(row.fields[h.time_index]);
  h.found = true;
}

// True while row is still part of the header.
bool header_row(FileData& data, WideHeader& h, const CsvRow& row, const ReadOptions& options,
                const CsvForm& form) {
  const std::size_t index = h.rows++;
  if (form.toa5) {
    if (index == 0) data.station = row.fields.size() > 1 ? row.fields[1] : std::string();
    if (index == 1) read_header(data, h, row, options, form);
    if (index == 2) {
      for (const auto& column : h.columns) {
        if (column.index < row.fields.size())
          check_unit(data, row.fields[column.index], row.line, column.index + 1);
      }
    }
    return index < 4;
  }
  if (h.found) return false;
  if (row.fields.size() > 1) read_header(data, h, row, options, form);
  return true;
}

}  // namespace

FileData read_csv_wide(const std::string& file, const std::string& text, const ReadOptions& options,
                       const CsvForm& form) {
  FileData data;
  data.file = file;
  data.date_format = options.date_format;
  CellReader cells(options.missing, form.decimal);
  WideHeader h;
  for_each_csv_row(
      file, text,
      [&](const CsvRow& row) {
        if (header_row(data, h, row, options, form)) return true;
        if (row.fields.size() < h.width) {
          throw InputError(place_message(file, row.line, row.fields.size() + 1,
                                         "the row has " + std::to_string(row.fields.size()) +
                                             " columns where the header has " +
                                             std::to_string(h.width)));
        }
        const TimeReadings time =
            read_time_cell(data, row.fields[h.time_index], row.line, h.time_index + 1);
        append_time(data, time, row.line, h.time_index + 1);
        read_site_cells(data, h.site, row);
        for (const auto& column : h.columns) {
          data.sensors[column.sensor].values.push_back(
              read_value_cell(data, cells, row.fields[column.index], row.line, column.index + 1));
        }
        return true;
      },
      form.delimiter);
  if (!h.found) {
    throw InputError(place_message(file, 0, 0, "empty: no header and no data"));
  }
  settle_times(data);
  return data;
}
