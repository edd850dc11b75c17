// Tidy CSV: one row per time and depth, as the lab's own history.csv.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "field/csv_rows.hpp"
#include "field/file_data.hpp"
#include "text/numbers.hpp"

namespace {

struct TidyColumns {
  std::size_t time = 0;
  std::size_t depth = 0;
  std::size_t value = 0;
  SiteColumns site;
};

TidyColumns tidy_columns(const std::string& file, const std::vector<std::string>& header,
                         const ReadOptions& options) {
  TidyColumns columns;
  columns.time = find_time_column(file, header, options.time_column);
  // header.size() stands for "not found"; the loop stops at the first name that starts with depth,
  // in any letter case.
  columns.depth = header.size();
  for (std::size_t k = 0; k < header.size() && columns.depth == header.size(); ++k) {
    if (lower_case(header[k]).rfind("depth", 0) == 0) columns.depth = k;
  }
  if (columns.depth == header.size()) {
    throw InputError(
        place_message(file, 1, 0, "no depth column (named depth or starting with depth, in cm)"));
  }
  // The name has to match exactly, letter case included. This path returns before site columns are
  // looked for, so columns.site keeps its default.
  if (!options.column.empty()) {
    const auto found = std::find(header.begin(), header.end(), options.column);
    if (found == header.end()) {
      throw InputError(place_message(file, 1, 0, "no column '" + options.column + "' (--column)"));
    }
    columns.value = static_cast<std::size_t>(found - header.begin());
    return columns;
  }
  columns.site = find_site_columns(header);
  // The value is the first column to the right of both time and depth that is no site column: with
  // time at 0, depth at 2 and a site column at 3, it is 4.
  columns.value = std::max(columns.time, columns.depth) + 1;
  while (columns.value < header.size() && columns.site.holds(columns.value)) ++columns.value;
  if (columns.value >= header.size()) {
    throw InputError(
        place_message(file, 1, 0, "no temperature column after the time and depth columns"));
  }
  return columns;
}

// Rows of one time fill one slot of every sensor; a depth first met later
// gets NaN for the times before it.
struct TidyBuilder {
  FileData& data;
  std::map<double, std::size_t> sensor_of_depth;

  // Call after append_time and start_time for the row's time: a new sensor is sized by data.lines,
  // which already counts that time. A depth first met at the third time gets three NaN, the last
  // being the slot to fill now. One index serves sensors, sensor_columns and value_lines.
  std::size_t sensor_at(double depth, std::size_t column) {
    const auto [it, added] = sensor_of_depth.try_emplace(depth, data.sensors.size());
    if (added) {
      data.sensor_columns.push_back(column);
      data.sensors.push_back(
          {short_number(depth) + " cm", depth,
           std::vector<double>(data.lines.size(), std::numeric_limits<double>::quiet_NaN())});
      data.value_lines.emplace_back(data.lines.size(), 0);
    }
    return it->second;
  }
  // Runs once per new time, before sensor_at adds a sensor for it; otherwise that sensor would get
  // two slots for the time.
  void start_time() {
    for (auto& sensor : data.sensors)
      sensor.values.push_back(std::numeric_limits<double>::quiet_NaN());
    for (auto& lines : data.value_lines) lines.push_back(0);
  }
};

// A depth in cm, with the file's decimal mark.
double depth_cell(const FileData& data, const CsvRow& row, std::size_t index, const CsvForm& form) {
  std::string cell = row.fields[index];
  // With decimal 0, the mark not yet told, a comma counts as a decimal mark here too: "2,5" gives
  // 2.5.
  if (form.decimal != '.') std::replace(cell.begin(), cell.end(), ',', '.');
  const auto depth = read_finite_number(cell);
  if (!depth) {
    throw InputError(place_message(data.file, row.line, index + 1,
                                   "'" + row.fields[index] + "' is not a depth in cm"));
  }
  return *depth;
}

}  // namespace

FileData read_csv_tidy(const std::string& file, const std::string& text, const ReadOptions& options,
                       const CsvForm& form) {
  FileData data;
  data.file = file;
  data.date_format = options.date_format;
  CellReader cells(options.missing, form.decimal);
  TidyBuilder builder{data, {}};
  TidyColumns columns;
  std::size_t width = 0;
  std::vector<bool> filled;  // the current time's value at each sensor is set
  for_each_csv_row(
      file, text,
      [&](const CsvRow& row) {
        if (width == 0) {
          width = row.fields.size();
          columns = tidy_columns(file, row.fields, options);
          data.utc_offset_min = header_utc_offset(row.fields[columns.time]);
          return true;
        }
        // Extra cells in a longer row are ignored. A short row is reported at its first absent
        // column: 3 cells under a header of 4 name column 4.
        if (row.fields.size() < width) {
          throw InputError(place_message(file, row.line, row.fields.size() + 1,
                                         "the row has " + std::to_string(row.fields.size()) +
                                             " columns where the header has " +
                                             std::to_string(width)));
        }
        const TimeReadings time =
            read_time_cell(data, row.fields[columns.time], row.line, columns.time + 1);
        const double depth = depth_cell(data, row, columns.depth, form);
        read_site_cells(data, columns.site, row);
        // Rows of one time must be adjacent: a time that comes back after another is appended
        // anew, and settle_times then refuses it as out of order.
        if (!is_last_time(data, time)) {
          append_time(data, time, row.line, columns.time + 1);
          builder.start_time();
          filled.assign(data.sensors.size(), false);
        }
        const std::size_t sensor = builder.sensor_at(depth, columns.value + 1);
        // sensor_at may just have added a sensor, so the flags grow before they are indexed.
        filled.resize(data.sensors.size(), false);
        // NaN cannot tell an unset slot from a missing reading, hence the flags: a second row for
        // a depth is refused even when the first held NA.
        if (filled[sensor]) {
          throw InputError(place_message(
              file, row.line, columns.depth + 1,
              "depth " + short_number(depth) + " cm repeats at time " + row.fields[columns.time]));
        }
        filled[sensor] = true;
        data.sensors[sensor].values.back() =
            read_value_cell(data, cells, row.fields[columns.value], row.line, columns.value + 1);
        data.value_lines[sensor].back() = row.line;
        return true;
      },
      form.delimiter);
  if (width == 0) {
    throw InputError(place_message(file, 0, 0, "empty: no header and no data"));
  }
  // Waits for the last row, since the slashed date that proves the day and month order may stand
  // anywhere in the file.
  settle_times(data);
  return data;
}
