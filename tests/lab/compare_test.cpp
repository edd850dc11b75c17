#include "lab/compare_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/waves.hpp"

namespace {

// A run whose every depth follows an exact damped, delayed wave with a slow
// drift: the fit must give back its amplitude, lag and mean, and the closed
// form's beside it (here a wave of 5 °C, a tenth of a period later); the
// picture draws the exact lines and marks the run's layer face.
TEST(Compare, FitGivesBackAKnownWaveAtEveryDepth) {
  ComparedRun run;
  run.dir = "synthetic";
  run.omega = angular_frequency(24);
  const double zd = 7.0;
  for (int step = 1; step <= 300; ++step) {
    const double t = step * 0.25;
    StepRecord record;
    record.step = step;
    record.time_h = t;
    for (const double z : {1.0, 4.0, 9.0}) {
      const double T = 15 + 0.01 * t + 6 * std::exp(-z / zd) * std::sin(run.omega * t - z / zd);
      const double exact =
          15 + 0.01 * t + 5 * std::exp(-z / zd) * std::sin(run.omega * (t - 2.4) - z / zd);
      record.rows.push_back({z, T, exact});
    }
    run.steps.push_back(record);
  }
  std::vector<DepthWave> waves;
  ASSERT_EQ(fit_depth_waves(run, waves), "");
  ASSERT_EQ(waves.size(), 3u);
  for (const DepthWave& w : waves) {
    SCOPED_TRACE(w.depth_cm);
    EXPECT_NEAR(w.amplitude_C, 6 * std::exp(-w.depth_cm / zd), 1e-9);
    EXPECT_NEAR(w.lag_h, (w.depth_cm / zd) / run.omega, 1e-9);
    // The mean at the middle of the last period, 72 − 12 h.
    EXPECT_NEAR(w.mean_C, 15 + 0.01 * 63, 1e-9);
    EXPECT_NEAR(w.exact_amplitude_C, 5 * std::exp(-w.depth_cm / zd), 1e-9);
    EXPECT_NEAR(w.exact_lag_h, (w.depth_cm / zd) / run.omega + 2.4, 1e-9);
  }
  run.faces_cm = {4.5};
  const std::string script = compare_script({run}, {waves}, {1, 9}, "compare.png");
  EXPECT_NE(script.find("set arrow 1 from first 4.5, graph 0 to first 4.5, graph 1 nohead"),
            std::string::npos);
  EXPECT_NE(script.find("$wave0 using 1:4 with lines linewidth 1 linecolor rgb 'black' title "
                        "'exact (closed form)'"),
            std::string::npos)
      << script;
  // The amplitudes' log axis in powers of ten, not 10.0000000 down to 0.0000001.
  EXPECT_NE(script.find("set logscale y\nset format y '%h'\n"), std::string::npos);
  // Shorter than a period: said, not fitted.
  run.steps.resize(40);
  waves.clear();
  EXPECT_EQ(fit_depth_waves(run, waves),
            "synthetic/history.csv: the run is shorter than one period (24 h)");
}

// A yearly wave under soiltemp's daily one of 2π/(3.14/12) = 24.012 h, which
// a year does not hold a whole number of: at 1 cm the year lags by about ten
// hours, and the daily wave's last part-day, fitted as the year's, moved that
// by an hour and a half. Fitted beside the daily wave, the year's lag and
// amplitude come back; sampled every 3 h, as a long run's history keeps it.
TEST(Compare, AYearsWaveIsFittedBesideTheDailyOne) {
  ComparedRun run;
  run.dir = "two-years";
  run.omega = angular_frequency(hours_per_year);
  run.surface_omega = 3.14 / 12;
  run.annual_peak_h = 0;
  const double year_lag_h = 9.94;
  for (int step = 1; step * 3.0 <= 2 * hours_per_year; ++step) {
    const double t = step * 3.0;
    StepRecord record;
    record.step = step;
    record.time_h = t;
    const double T = 2 + 10 * std::cos(run.omega * (t - year_lag_h)) +
                     8.7 * std::sin(run.surface_omega * t - 0.14);
    record.rows.push_back({1.0, T, T});
    run.steps.push_back(record);
  }
  std::vector<DepthWave> waves;
  ASSERT_EQ(fit_depth_waves(run, waves), "");
  EXPECT_NEAR(waves[0].lag_h, year_lag_h, 0.01);
  EXPECT_NEAR(waves[0].amplitude_C, 10, 1e-3);
  // The same year without the daily wave beside it, as before.
  run.surface_omega = run.omega;
  waves.clear();
  ASSERT_EQ(fit_depth_waves(run, waves), "");
  EXPECT_GT(std::fabs(waves[0].lag_h - year_lag_h), 0.5);
}

}  // namespace
