// Writes a measured-looking record for soillab fit to standard output: the
// exact periodic state of a soil with known κ and v under a daily wave,
// T = 18 + 8·exp(−a·z)·cos(ω·(t − 14 h) − b·z) with κ·k² + v·k = iω for
// k = a + ib, plus a slow warming and sensor noise of a fixed seed, as a
// wide CSV with dates from 2016-06-01 on. examples/field_record.csv was made by
//   make_field_record 14 5 > examples/field_record.csv
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "synthetic/record_csv.hpp"
#include "synthetic/synthetic_record.hpp"

namespace {

std::vector<double> sensor_depths(int count) {
  if (count == 5) return {2, 5, 10, 20, 30};
  std::vector<double> depths(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) depths[static_cast<std::size_t>(k)] = 2.0 + 2.0 * k;
  return depths;
}

}  // namespace

int main(int argc, char** argv) {
  const int days = argc > 1 ? std::atoi(argv[1]) : 14;
  const int sensors = argc > 2 ? std::atoi(argv[2]) : 5;
  if (days < 1 || days > 390 || sensors < 2 || sensors > 40) {
    std::fprintf(stderr, "usage: make_field_record [DAYS 1-390] [SENSORS 2-40]\n");
    return 2;
  }
  RecordRecipe recipe;
  recipe.kappa = 5.0;
  recipe.velocity = 0.05;
  recipe.depths_cm = sensor_depths(sensors);
  recipe.days = days;
  recipe.mean_C = 18;
  recipe.amplitude_C = 8;
  recipe.peak_h = 14;
  recipe.warming_C_per_day = 0.05;
  recipe.white_C = 0.05;
  recipe.seed = 2016;
  std::ios::sync_with_stdio(false);
  write_wide_csv(std::cout, synthetic_record(recipe).record, "example");
  return 0;
}
