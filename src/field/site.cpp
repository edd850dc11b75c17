/*
 * Finds a CSV header's station and coordinate columns and settles their cells into one station's
 * identity as rows arrive. The header is searched once for column indexes; each row is then
 * checked against what FileData already holds, so the first filled cell sets a value and later
 * ones must agree. Failures are thrown as InputError with line and column. The name for titles
 * comes from the finished record.
 */
#include "field/site.hpp"

#include <cmath>
#include <filesystem>

#include "field/file_data.hpp"
#include "text/numbers.hpp"

SiteColumns find_site_columns(const std::vector<std::string>& header) {
  SiteColumns columns;
  for (std::size_t k = 0; k < header.size(); ++k) {
    const std::string name = lower_case(header[k]);
    if (name == "station" || name == "site" || name == "station_name" || name == "station_id") {
      // The first matching column wins: with "station_id,station" index 0 is kept. The test is on
      // presence, so index 0 counts as found.
      if (!columns.station) columns.station = k;
    } else if (name == "latitude" || name == "lat") {
      columns.latitude = k;
    } else if (name == "longitude" || name == "lon" || name == "long") {
      columns.longitude = k;
    }
  }
  return columns;
}

double read_coordinate(const std::string& file, const std::string& cell, std::size_t line,
                       std::size_t column, double limit_deg) {
  const auto value = read_finite_number(cell);
  // The limit itself passes: with limit_deg 90, both 90 and -90 are accepted and 90.1 is refused.
  if (!value || std::abs(*value) > limit_deg) {
    throw InputError(place_message(file, line, column,
                                   "'" + cell + "' is not a coordinate in decimal degrees (±" +
                                       short_number(limit_deg) + ")"));
  }
  return *value;
}

namespace {

// The row's cell at index into known; refused where known already holds
// another value.
void settle_text(const FileData& data, const CsvRow& row, std::size_t index, std::string& known,
                 const std::string& what) {
  const std::string& cell = row.fields[index];
  if (cell.empty()) return;
  if (known.empty()) known = cell;
  // Compared exactly, case included; the cell that has just set known passes trivially.
  if (cell != known) {
    throw InputError(place_message(data.file, row.line, index + 1,
                                   what + " '" + cell + "' where the rows before say '" + known +
                                       "': one file holds one station"));
  }
}

// Compares parsed numbers without tolerance, so 45.5 and 45.50 agree although their texts differ.
void settle_coordinate(const FileData& data, const CsvRow& row, std::size_t index,
                       std::optional<double>& known, double limit_deg, const std::string& what) {
  const std::string& cell = row.fields[index];
  if (cell.empty()) return;
  const double value = read_coordinate(data.file, cell, row.line, index + 1, limit_deg);
  if (!known) known = value;
  if (value != *known) {
    throw InputError(place_message(data.file, row.line, index + 1,
                                   what + " " + cell + " where the rows before say " +
                                       short_number(*known) + ": one file holds one station"));
  }
}

}  // namespace

void read_site_cells(FileData& data, const SiteColumns& columns, const CsvRow& row) {
  if (columns.station) settle_text(data, row, *columns.station, data.station, "station");
  if (columns.latitude)
    settle_coordinate(data, row, *columns.latitude, data.latitude_deg, 90, "latitude");
  if (columns.longitude)
    settle_coordinate(data, row, *columns.longitude, data.longitude_deg, 180, "longitude");
}

// Only the last extension goes: "data/plot.a.csv" gives "plot.a". Without a station or files the
// name is empty.
std::string station_name(const Record& record) {
  if (!record.station.empty()) return record.station;
  if (record.files.empty()) return "";
  return std::filesystem::path(record.files.front()).stem().string();
}
