// Reading a measured record from its files, in any of the three layouts:
// wide CSV (a column per sensor), tidy CSV (a row per time and depth) and the
// hourly02 files of the US Climate Reference Network.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "field/record.hpp"

// How to read the files, from the command line.
struct ReadOptions {
  std::string format;  // "wide", "tidy" or "uscrn"; "" to tell from each file
  std::vector<std::pair<std::string, double>> sensors;  // --sensor NAME=DEPTH_CM
  std::string column;                                   // tidy: --column, "" for the first
  std::string time_column;                              // --time-column, "" to find it
  std::vector<std::string> missing;                     // --missing: more missing markers
};

// The layout of a file's text: "uscrn" for lines of 38 fields without a
// header, "tidy" when its header has a depth column, else "wide".
std::string detect_format(const std::string& text);

// Reads every file and joins them into one record in time order (files may
// be given in any order; their sensors must be the same). Throws InputError
// with one line naming the file, line and column for anything it refuses.
Record read_record(const std::vector<std::string>& files, const ReadOptions& options);
