// Writes a winter record of a known wet soil to standard output, as a wide
// CSV with times in hours (see synthetic/synthetic_winter.hpp: κ 4 cm²/h,
// C 2.5 J/(cm³·K), θw 0.3, sensors from 2 to 100 cm):
//   make_winter_record [DAYS 10-400]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "synthetic/synthetic_winter.hpp"
#include "text/numbers.hpp"

int main(int argc, char** argv) {
  WinterRecipe recipe;
  if (argc > 1) recipe.days = std::atof(argv[1]);
  if (argc > 2 || !(recipe.days >= 10 && recipe.days <= 400)) {
    std::fprintf(stderr, "usage: make_winter_record [DAYS 10-400]\n");
    return 2;
  }
  const FieldPeriod period = synthetic_winter(recipe);
  std::string text = "time_h";
  for (const Sensor& sensor : period.record.sensors) {
    text += ",T";
    text += exact_number(sensor.depth_cm);
    text += "cm";
  }
  text += '\n';
  for (std::size_t i = 0; i < period.record.size(); ++i) {
    text += exact_number(period.record.times_h[i]);
    for (const Sensor& sensor : period.record.sensors) {
      text += ',';
      text += fixed_number(sensor.values[i], 3);
    }
    text += '\n';
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
