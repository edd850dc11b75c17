// The synthetic records are the equation's own answer: each harmonic's wave
// number solves κ·k² + v·k = i·f; and a record written as a logger's CSV
// reads back as the same record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <fstream>
#include <string>

#include "field/read_record.hpp"
#include "field/times.hpp"
#include "support/files.hpp"
#include "synthetic/exact_wave.hpp"
#include "synthetic/record_csv.hpp"
#include "synthetic/station_record.hpp"

namespace {

TEST(ExactWave, EachHarmonicSolvesTheEquationAndFadesDownward) {
  struct Case {
    double kappa, velocity, f;
  };
  for (const Case c :
       {Case{5, 0, 0.2618}, Case{2, 0.3, 0.2618}, Case{8, -0.5, 0.01}, Case{0.5, 0.05, 0.0007}}) {
    SCOPED_TRACE(std::to_string(c.kappa) + " " + std::to_string(c.velocity));
    const Travel t = travel(c.kappa, c.velocity, c.f);
    const std::complex<double> k(t.a, t.b);
    const std::complex<double> residual = c.kappa * k * k + c.velocity * k;
    EXPECT_NEAR(residual.real(), 0, 1e-12);
    EXPECT_NEAR(residual.imag(), c.f, 1e-12 * c.f);
    EXPECT_GT(t.a, 0);
    EXPECT_GT(t.b, 0);
  }
  const Travel mean = travel(5, 0.3, 0);
  EXPECT_EQ(0, mean.a);
  EXPECT_EQ(0, mean.b);
}

// A month of the station record, without noise, written and read back:
// dated from 1 June 2016 hour by hour, every value to the CSV's 0.01 °C.
TEST(StationRecord, WrittenAsACsvReadsBackAsItself) {
  StationRecipe recipe;
  recipe.days = 30;
  recipe.noise_C = 0;
  const FieldPeriod made = station_record(recipe);
  ASSERT_EQ(30U * 24, made.record.size());
  ASSERT_EQ(14U, made.record.sensors.size());
  TempDir dir;
  {
    std::ofstream out(dir / "june.csv");
    write_wide_csv(out, made.record, "station");
  }
  const Record read = read_record({(dir / "june.csv").string()}, {});
  ASSERT_TRUE(read.dated);
  ASSERT_EQ(made.record.size(), read.size());
  EXPECT_EQ("2016-06-01T00:00", iso_time(read.times_h.front()));
  EXPECT_EQ("2016-06-30T23:00", iso_time(read.times_h.back()));
  ASSERT_EQ(made.record.sensors.size(), read.sensors.size());
  for (std::size_t s = 0; s < read.sensors.size(); ++s) {
    EXPECT_EQ(made.record.sensors[s].depth_cm, read.sensors[s].depth_cm);
    for (std::size_t i = 0; i < read.size(); ++i) {
      ASSERT_NEAR(made.record.sensors[s].values[i], read.sensors[s].values[i], 0.005 + 1e-9)
          << "sensor " << s << ", hour " << i;
    }
  }
  // The daily swing fades with depth: at 225 cm, some thirty damping depths
  // down, a day's range is the seasons' drift alone.
  const auto swing = [&](std::size_t s) {
    const auto& v = made.record.sensors[s].values;
    double most = 0;
    for (std::size_t d = 0; d + 24 <= v.size(); d += 24) {
      const auto [low, high] = std::minmax_element(v.begin() + static_cast<long>(d),
                                                   v.begin() + static_cast<long>(d + 24));
      most = std::max(most, *high - *low);
    }
    return most;
  };
  EXPECT_GT(swing(0), 5.0);
  EXPECT_LT(swing(13), 0.05 * swing(0));
}

}  // namespace
