// Writes a station-year-like record to standard output (see station_record.hpp):
//   make_station_record [DAYS 1-400]
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "station_record.hpp"

int main(int argc, char** argv) {
  StationRecordSettings settings;
  if (argc > 1) settings.days = std::atoi(argv[1]);
  if (argc > 2 || settings.days < 1 || settings.days > 400) {
    std::fprintf(stderr, "usage: make_station_record [DAYS 1-400]\n");
    return 2;
  }
  std::ios::sync_with_stdio(false);
  write_station_record(std::cout, settings);
  return 0;
}
