// Where a record was measured: the station's name and coordinates, as the
// files say them (a station column, TOA5's header, USCRN's fields), and the
// name a record goes by when they say none.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "field/csv_rows.hpp"
#include "field/record.hpp"

struct FileData;

// The columns of a CSV header that name the site rather than hold a sensor:
// station (also site, station_name, station_id), latitude (lat) and
// longitude (lon, long), in decimal degrees; matched without case.
struct SiteColumns {
  std::optional<std::size_t> station;
  std::optional<std::size_t> latitude;
  std::optional<std::size_t> longitude;

  bool holds(std::size_t index) const {
    return station == index || latitude == index || longitude == index;
  }
};
SiteColumns find_site_columns(const std::vector<std::string>& header);

// A data row's site cells into data: the first row that fills them sets
// them; a later row naming another station or other coordinates is refused
// (line and column), since one record is one station. Empty cells are
// passed over.
void read_site_cells(FileData& data, const SiteColumns& columns, const CsvRow& row);

// A coordinate from a file (USCRN's LATITUDE and LONGITUDE among them),
// refused (line and column) where it is not a number within limit_deg.
double read_coordinate(const std::string& file, const std::string& cell, std::size_t line,
                       std::size_t column, double limit_deg);

// The name a record goes by in titles and tables: the station its files
// name, else its first file's name without folder and extension.
std::string station_name(const Record& record);
