// Writes a measured-looking record for soillab fit to standard output: the
// exact periodic state of a soil with known κ and v under a daily wave,
// T = 18 + 8·exp(−a·z)·cos(ω·(t − 14 h) − b·z) with κ·k² + v·k = iω for
// k = a + ib, plus a slow warming and sensor noise of a fixed seed, as a
// wide CSV with dates. examples/field_record.csv was made by
//   make_field_record 14 5 > examples/field_record.csv
// and bench/run makes its year of 14 sensors with  make_field_record 365 14.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "synthetic/synthetic_record.hpp"

namespace {

std::vector<double> sensor_depths(int count) {
  if (count == 5) return {2, 5, 10, 20, 30};
  std::vector<double> depths(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) depths[static_cast<std::size_t>(k)] = 2.0 + 2.0 * k;
  return depths;
}

std::string hour_text(int hour) {
  // 2016-06-01 is day 0; June has 30 days, then the months of 2016 on.
  static const int month_days[] = {30, 31, 31, 30, 31, 30, 31, 31, 28, 31, 30, 31, 30};
  int day = hour / 24;
  int month = 6;
  int year = 2016;
  for (int m = 0; day >= month_days[m]; ++m) {
    day -= month_days[m];
    month = month == 12 ? 1 : month + 1;
    year += month == 1 ? 1 : 0;
  }
  // Room for any int in each field, so that nothing can be cut (and the
  // compiler, which does not know the ranges, need not warn that it might).
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:00", year, month, day + 1, hour % 24);
  return text;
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
  const Record record = synthetic_record(recipe).record;
  std::printf("station,time");
  for (const double z : recipe.depths_cm) std::printf(",T%gcm", z);
  std::printf("\n");
  for (std::size_t i = 0; i < record.size(); ++i) {
    std::printf("example,%s", hour_text(static_cast<int>(i)).c_str());
    for (const auto& sensor : record.sensors) std::printf(",%.2f", sensor.values[i]);
    std::printf("\n");
  }
  return 0;
}
