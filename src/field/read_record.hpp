// Reading a measured record from its files, in any of these layouts: wide
// CSV (a column per sensor), tidy CSV (a row per time and depth), the TOA5
// files of dataloggers, one-series logger exports (a title line, then a
// column per reading) and the hourly02 files of the US Climate Reference
// Network; cells separated by ',', ';' or tabs, with decimal points or
// commas.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "field/record.hpp"

// How to read the files, from the command line.
struct ReadOptions {
  std::string format;  // "wide", "tidy", "toa5", "logger" or "uscrn"; "" to tell from each file
  // --sensor NAME=DEPTH_CM: NAME a column, or a file (as given or its file
  // name) whose one temperature column is at DEPTH_CM.
  std::vector<std::pair<std::string, double>> sensors;
  std::string column;                 // tidy: --column, "" for the first
  std::string time_column;            // --time-column, "" to find it
  std::vector<std::string> missing;   // --missing: more missing markers
  char delimiter = 0;                 // --delimiter: ',', ';' or '\t'; 0 to tell from each file
  char decimal = 0;                   // --decimal: '.' or ','; 0 to tell from each file
  std::string date_format;            // --date-format (strftime-like), "" for the rules
  std::optional<int> utc_offset_min;  // --utc-offset, for files that state none
  // --utc-offset FILE=OFFSET: the clock of the file FILE (as given or its
  // file name), in minutes.
  std::vector<std::pair<std::string, int>> file_utc_offsets_min;
};

// The layout of a file's text: "uscrn" for lines of 38 fields without a
// header, "toa5" when its first cell is TOA5, "logger" when a title line of
// one cell comes before the header, "tidy" when its header has a depth
// column, else "wide".
std::string detect_format(const std::string& text);

// Reads every file and merges them into one record by time: the union of
// their times, a sensor missing where its file has no reading (files may be
// given in any order, hold different sensors or different periods). Files
// on different clocks (their own or the options') are brought onto UTC. Throws
// InputError with one line naming the file, line and column for anything it
// refuses: two files giving one depth different readings at one time, a
// file whose clock is not stated beside one whose clock is.
Record read_record(const std::vector<std::string>& files, const ReadOptions& options);
