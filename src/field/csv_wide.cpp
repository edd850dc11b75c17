// Wide CSV: one row per time, a column per sensor whose depth its name says.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "field/csv_rows.hpp"
#include "field/file_data.hpp"
#include "text/numbers.hpp"

namespace {

// The depth (cm) a column name says: the last number followed by cm, mm or
// m ("T5cm", "soil_temp_10cm", "T_0.5m", "50 mm"). Air temperatures are not
// soil sensors, whatever height they name.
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

struct WideColumn {
  std::size_t index = 0;  // in the row
  std::size_t sensor = 0;
};

// The sensor columns of the header: named by --sensor, else with a depth.
std::vector<WideColumn> sensor_columns(FileData& data, const std::vector<std::string>& header,
                                       std::size_t time_index, const ReadOptions& options) {
  std::vector<WideColumn> columns;
  std::vector<std::size_t> column_of_depth;
  for (std::size_t k = 0; k < header.size(); ++k) {
    if (k == time_index) continue;
    std::optional<double> depth;
    for (const auto& [name, given] : options.sensors) {
      if (name == header[k]) depth = given;
    }
    if (!depth) depth = depth_from_name(header[k]);
    if (!depth) continue;
    for (std::size_t s = 0; s < data.sensors.size(); ++s) {
      if (data.sensors[s].depth_cm == *depth) {
        throw InputError(place_message(
            data.file, 1, k + 1,
            "depth " + short_number(*depth) + " cm given twice (columns " +
                std::to_string(column_of_depth[s] + 1) + " and " + std::to_string(k + 1) + ")"));
      }
    }
    columns.push_back({k, data.sensors.size()});
    column_of_depth.push_back(k);
    data.sensors.push_back({header[k], *depth, {}});
  }
  return columns;
}

void check_named_sensors(const FileData& data, const std::vector<std::string>& header,
                         const ReadOptions& options) {
  for (const auto& [name, depth] : options.sensors) {
    if (std::find(header.begin(), header.end(), name) == header.end()) {
      throw InputError(place_message(data.file, 1, 0,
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
        data.file, 1, 0,
        "no sensor column (a name with a depth, such as T5cm, soil_temp_10cm or T_0.5m, or "
        "--sensor NAME=DEPTH_CM)"));
  }
}

}  // namespace

FileData read_csv_wide(const std::string& file, const std::string& text,
                       const ReadOptions& options) {
  FileData data;
  data.file = file;
  const CellReader cells(options.missing);
  std::size_t time_index = 0;
  std::size_t width = 0;
  std::vector<WideColumn> columns;
  for_each_csv_row(file, text, [&](const CsvRow& row) {
    if (width == 0) {
      width = row.fields.size();
      time_index = find_time_column(file, row.fields, options.time_column);
      columns = sensor_columns(data, row.fields, time_index, options);
      check_named_sensors(data, row.fields, options);
      return true;
    }
    if (row.fields.size() < width) {
      throw InputError(place_message(file, row.line, row.fields.size() + 1,
                                     "the row has " + std::to_string(row.fields.size()) +
                                         " columns where the header has " + std::to_string(width)));
    }
    append_time(data, read_time_cell(data, row.fields[time_index], row.line, time_index + 1),
                row.line, time_index + 1);
    for (const auto& column : columns) {
      data.sensors[column.sensor].values.push_back(
          read_value_cell(data, cells, row.fields[column.index], row.line, column.index + 1));
    }
    return true;
  });
  if (width == 0) {
    throw InputError(place_message(file, 0, 0, "empty: no header and no data"));
  }
  return data;
}
