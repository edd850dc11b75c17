// stations.csv: one tidy table of a network, a row per station, window,
// method and pair of sensors (each row of the station's estimates.csv after
// the station's own cells), and a row for each station that failed, naming
// why. Rows are kept as cells, so that a table read back (an earlier run's,
// a shard's) writes again to the same bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

using TableRow = std::vector<std::string>;

// station,latitude_deg,longitude_deg,period_start,period_end,sensors_cm,
// then estimates.csv's columns (window … quality_flags), then failure.
const std::vector<std::string>& station_columns();

// The columns' positions in a row.
namespace station_column {
constexpr std::size_t station = 0;
constexpr std::size_t latitude = 1;
constexpr std::size_t longitude = 2;
constexpr std::size_t period_start = 3;
constexpr std::size_t period_end = 4;
constexpr std::size_t window = 6;
constexpr std::size_t method = 9;
constexpr std::size_t upper_cm = 10;
constexpr std::size_t lower_cm = 11;
constexpr std::size_t kappa = 12;
constexpr std::size_t velocity = 13;
constexpr std::size_t kappa_low = 16;
constexpr std::size_t kappa_high = 17;
constexpr std::size_t flags = 20;
constexpr std::size_t failure = 25;
}  // namespace station_column

// What a station's rows share: where it is and what was fitted.
struct StationSite {
  std::string name;
  std::optional<double> latitude_deg;
  std::optional<double> longitude_deg;
  std::string period_start;  // as estimates.csv writes times
  std::string period_end;
  std::vector<double> sensors_cm;
};

// A fitted station's rows: site's cells before each row of its estimates.csv
// text (estimates). Throws std::logic_error when estimates is not one.
std::vector<TableRow> fitted_rows(const StationSite& site, const std::string& estimates);

// A station that failed: its one row, its name, the reason.
TableRow failed_row(const std::string& name, const std::string& reason);

// Whether a row is a failed station's.
bool failed(const TableRow& row);

// The header and the rows, each cell through csv_text.
std::string table_text(const std::vector<TableRow>& rows);

// A table that table_text wrote, read back; throws InputError naming file
// (and the line) when its header or a row's width is not the table's.
std::vector<TableRow> read_table(const std::string& file, const std::string& text);

// The rows grouped by station in name order, each station's rows in the
// order they came.
void sort_by_station(std::vector<TableRow>& rows);
