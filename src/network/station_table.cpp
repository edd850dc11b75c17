/*
 * Defines the layout of the stations table and converts to and from it. Each row joins the site's
 * cells, one line of estimates and a failure cell, in the order of the column lists, and code
 * elsewhere reaches the cells by station_column index. Writing and reading use the same column
 * list, so a table written under another layout is refused. A row counts as failed exactly when
 * its last cell has text.
 */
#include "network/station_table.hpp"

#include <algorithm>
#include <stdexcept>

#include "field/csv_rows.hpp"
#include "field/record.hpp"
#include "text/csv_cell.hpp"
#include "text/numbers.hpp"

namespace {

// fitted_rows fills these cells by position, so a change of order here must be made there and in
// the station_column indices too.
const std::vector<std::string> site_columns = {"station",      "latitude_deg", "longitude_deg",
                                               "period_start", "period_end",   "sensors_cm"};
// The fields of estimates.csv are copied straight under these names. Only their number is checked,
// not the header's names, so the order must match the one that file is written in.
const std::vector<std::string> estimate_columns = {"window",
                                                   "window_start",
                                                   "window_end",
                                                   "method",
                                                   "upper_cm",
                                                   "lower_cm",
                                                   "diffusivity_cm2_h",
                                                   "velocity_cm_h",
                                                   "conductivity_J_cmhK",
                                                   "rmse_C",
                                                   "diffusivity_low_cm2_h",
                                                   "diffusivity_high_cm2_h",
                                                   "velocity_low_cm_h",
                                                   "velocity_high_cm_h",
                                                   "flags",
                                                   "samples",
                                                   "diffusivity_se_cm2_h",
                                                   "velocity_se_cm_h",
                                                   "quality_flags"};

std::string optional_cell(const std::optional<double>& value) {
  // A missing value becomes an empty cell, which the picture and the summary take as having no
  // coordinates.
  return value ? csv_number(*value) : std::string();
}

// "5;10;20;50;100": a station's sensors in one cell.
std::string sensors_cell(const std::vector<double>& depths_cm) {
  std::string cell;
  for (const double depth : depths_cm) {
    if (!cell.empty()) cell += ';';
    cell += exact_number(depth);
  }
  return cell;
}

}  // namespace

const std::vector<std::string>& station_columns() {
  // Built once, on the first call; C++ makes this initialisation thread-safe, which matters
  // because the station jobs write their tables at the same time. The list has 6 site, 19 estimate
  // and 1 failure columns, 26 in all.
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> all = site_columns;
    all.insert(all.end(), estimate_columns.begin(), estimate_columns.end());
    all.emplace_back("failure");
    return all;
  }();
  return columns;
}

std::vector<TableRow> fitted_rows(const StationSite& site, const std::string& estimates) {
  const TableRow shared = {site.name,
                           optional_cell(site.latitude_deg),
                           optional_cell(site.longitude_deg),
                           site.period_start,
                           site.period_end,
                           sensors_cell(site.sensors_cm)};
  std::vector<TableRow> rows;
  for_each_csv_row("estimates.csv", estimates, [&](const CsvRow& row) {
    // This runs for the header line as well, so a changed set of estimate columns is caught even
    // when no estimates follow.
    if (row.fields.size() != estimate_columns.size()) {
      throw std::logic_error("estimates.csv: a row of another width than its header");
    }
    if (row.line == 1) return true;
    TableRow cells = shared;
    cells.insert(cells.end(), row.fields.begin(), row.fields.end());
    // The empty failure cell marks the row as fitted and brings it to the full width that
    // read_table asks for.
    cells.emplace_back();
    rows.push_back(std::move(cells));
    return true;
  });
  return rows;
}

TableRow failed_row(const std::string& name, const std::string& reason) {
  // Cells other than the name and the reason stay empty, but the row keeps its full width, so any
  // station_column index is valid on it. The reason must not be empty, or failed() would take the
  // row for a fitted one.
  TableRow row(station_columns().size());
  row[station_column::station] = name;
  row[station_column::failure] = reason;
  return row;
}

bool failed(const TableRow& row) {
  return !row[station_column::failure].empty();
}

std::string table_text(const std::vector<TableRow>& rows) {
  std::string text;
  const auto line = [&text](const std::vector<std::string>& cells) {
    for (std::size_t k = 0; k < cells.size(); ++k) {
      if (k > 0) text += ',';
      // Quoting goes through csv_text for each cell, since names and failure reasons may contain
      // commas or quotes.
      text += csv_text(cells[k]);
    }
    text += '\n';
  };
  line(station_columns());
  for (const TableRow& row : rows) line(row);
  return text;
}

std::vector<TableRow> read_table(const std::string& file, const std::string& text) {
  std::vector<TableRow> rows;
  for_each_csv_row(file, text, [&](const CsvRow& row) {
    if (row.line == 1) {
      // The names and their order must match exactly. finished_rows catches this error and fits
      // the station again, while merge_shards lets it reach its caller.
      if (row.fields != station_columns()) {
        throw InputError(place_message(file, 1, 0, "not a stations.csv of soillab network"));
      }
      return true;
    }
    // Later code indexes cells without checking bounds, so a short row, as from a file cut off
    // while being written, has to be stopped here.
    if (row.fields.size() != station_columns().size()) {
      throw InputError(place_message(file, row.line, 0,
                                     std::to_string(row.fields.size()) + " cells where a row has " +
                                         std::to_string(station_columns().size())));
    }
    rows.push_back(row.fields);
    return true;
  });
  return rows;
}

void sort_by_station(std::vector<TableRow>& rows) {
  // The stable sort keeps each station's own rows in the order they were read. Names compare as
  // text, so "a10" comes before "a2".
  std::stable_sort(rows.begin(), rows.end(), [](const TableRow& a, const TableRow& b) {
    return a[station_column::station] < b[station_column::station];
  });
}
