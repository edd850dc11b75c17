// What one file of a record holds, before the files are joined, and the
// checks each reader makes the same way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "field/cells.hpp"
#include "field/read_record.hpp"
#include "field/record.hpp"
#include "field/site.hpp"
#include "field/times.hpp"

// Where a slashed date showed which field is the day: its line and text.
struct DateProof {
  std::size_t line = 0;  // 0: none yet
  std::string text;
};

// A file's times as read, before the file has shown its date order: each
// time's month-first and day-first readings (NaN where one does not exist;
// the same where the text is not a slashed date) and stated offset.
struct PendingTimes {
  std::vector<double> month_first;
  std::vector<double> day_first;
  std::vector<int> offsets_min;  // one per time when the times state them, else empty
  DateProof day_first_proof;     // a first field above 12
  DateProof month_first_proof;   // a second field above 12
  DateProof ambiguous;           // the first that reads as two different dates
  DateProof offset_stated;       // the first time's, and whether it stated an offset
  bool states_offsets = false;
};

struct FileData {
  std::string file;
  std::string layout;  // "wide", "tidy", "uscrn", "toa5" or "logger"
  bool dated = false;
  std::vector<double> times_h;              // once settled: in the file's clock, increasing
  std::vector<std::size_t> lines;           // the line of each time, for messages
  std::size_t time_column = 1;              // where times are, for messages
  std::vector<Sensor> sensors;              // in the file's order
  std::vector<std::size_t> sensor_columns;  // the column of each sensor, for messages
  // Tidy files: the line of each sensor's value at each time ([sensor][row],
  // 0 where none). Empty where every value is on its time's line.
  std::vector<std::vector<std::size_t>> value_lines;
  std::string station;                  // a station column; USCRN: WBANNO; TOA5: the station name
  std::optional<double> latitude_deg;   // decimal degrees, when the file says
  std::optional<double> longitude_deg;  // decimal degrees, east positive
  std::string date_format;              // --date-format, "" for the rules
  PendingTimes pending;
  std::optional<int> utc_offset_min;  // the file's clock, when stated
  std::string clock;                  // its name when it is not just an offset
};

// A time cell read for the file: refused (with line and column) when it is
// not a time, or not of the kind (date or hours) of the times before it.
TimeReadings read_time_cell(FileData& data, const std::string& cell, std::size_t line,
                            std::size_t column);

// True when readings are the file's last time (tidy files repeat a time on
// every depth's row).
bool is_last_time(const FileData& data, const TimeReadings& readings);

// Appends a time read by read_time_cell, or a time known exactly.
void append_time(FileData& data, const TimeReadings& readings, std::size_t line,
                 std::size_t column);
void append_time(FileData& data, double time_h, std::size_t line, std::size_t column);

// Once every row is read: slashed dates read in the order the file proved
// (refused naming --date-format when it proved none and it matters, or
// both), stated offsets brought onto the file's first, and the times
// refused where one does not come after the one before.
void settle_times(FileData& data);

// A temperature cell, refused when it is neither a number nor missing.
double read_value_cell(const FileData& data, CellReader& cells, const std::string& cell,
                       std::size_t line, std::size_t column);

// The message for a time that repeats or goes backwards.
std::string time_order_reason(double time_h, double previous_h, bool dated);

// How a CSV file is cut into cells and numbers: from ReadOptions, or told
// from the file.
struct CsvForm {
  char delimiter = ',';
  char decimal = '.';  // 0: told from the first number holding a mark
  bool toa5 = false;   // four header lines as dataloggers write them
  // The depth of the file's one temperature column when its name says none:
  // from --sensor FILE=DEPTH_CM or the file's name (site_10cm.csv).
  std::optional<double> file_depth;
};
CsvForm csv_form(const std::string& file, const std::string& text, const ReadOptions& options);

// The depth (cm) a name says: the last number followed by cm, mm or m
// ("T5cm", "soil_temp_10cm", "T_0.5m", "50 mm", "LBL: 10cm"); nothing for a
// name of an air temperature.
std::optional<double> depth_from_name(const std::string& name);

// Wide CSV, TOA5 and one-series logger exports (a title line of one cell
// before the header).
FileData read_csv_wide(const std::string& file, const std::string& text, const ReadOptions& options,
                       const CsvForm& form);
FileData read_csv_tidy(const std::string& file, const std::string& text, const ReadOptions& options,
                       const CsvForm& form);
FileData read_uscrn(const std::string& file, const std::string& text, const ReadOptions& options);

// A column name's lower-case form, for matching names.
std::string lower_case(std::string text);

// The index of the time column in a header: named --time-column, else
// time, date, datetime, timestamp or datum, else starting with time or date.
// Refused (naming the file and the header's line) when there is none.
std::size_t find_time_column(const std::string& file, const std::vector<std::string>& header,
                             const std::string& requested, std::size_t line = 1);
