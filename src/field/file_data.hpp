// What one file of a record holds, before the files are joined, and the
// checks each reader makes the same way.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "field/cells.hpp"
#include "field/read_record.hpp"
#include "field/record.hpp"

struct FileData {
  std::string file;
  std::string layout;  // "wide", "tidy" or "uscrn"
  bool dated = false;
  std::vector<double> times_h;
  std::vector<std::size_t> lines;  // the line of each time, for messages
  std::size_t time_column = 1;     // where times are, for messages
  std::vector<Sensor> sensors;     // in the file's order
  std::string station;             // USCRN: WBANNO
};

// A time cell read for the file: refused (with line and column) when it is
// not a time, or not of the kind (date or hours) of the times before it.
double read_time_cell(FileData& data, const std::string& cell, std::size_t line,
                      std::size_t column);

// Appends a time, refused when it does not come after the one before.
void append_time(FileData& data, double time_h, std::size_t line, std::size_t column);

// A temperature cell, refused when it is neither a number nor missing.
double read_value_cell(const FileData& data, const CellReader& cells, const std::string& cell,
                       std::size_t line, std::size_t column);

// The message for a time that repeats or goes backwards.
std::string time_order_reason(double time_h, double previous_h, bool dated);

FileData read_csv_wide(const std::string& file, const std::string& text,
                       const ReadOptions& options);
FileData read_csv_tidy(const std::string& file, const std::string& text,
                       const ReadOptions& options);
FileData read_uscrn(const std::string& file, const std::string& text, const ReadOptions& options);

// A column name's lower-case form, for matching names.
std::string lower_case(std::string text);

// The index of the time column in a header: named --time-column, else
// time, date, datetime or timestamp, else starting with time or date.
// Refused (naming the file) when there is none.
std::size_t find_time_column(const std::string& file, const std::vector<std::string>& header,
                             const std::string& requested);
