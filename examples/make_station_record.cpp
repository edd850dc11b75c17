// Writes a station-year-like record (synthetic/station_record.hpp: κ 5 cm²/h,
// v 0.02 cm/h) to standard output as a logger's wide CSV of a station named
// "synthetic", from 2016-06-01 on:
//   make_station_record [DAYS 1-400]
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "synthetic/record_csv.hpp"
#include "synthetic/station_record.hpp"

int main(int argc, char** argv) {
  StationRecipe recipe;
  if (argc > 1) recipe.days = std::atoi(argv[1]);
  if (argc > 2 || recipe.days < 1 || recipe.days > 400) {
    std::fprintf(stderr, "usage: make_station_record [DAYS 1-400]\n");
    return 2;
  }
  std::ios::sync_with_stdio(false);
  write_wide_csv(std::cout, station_record(recipe).record, "synthetic");
  return 0;
}
