#include "lab/compare_output.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/waves.hpp"

namespace {

// A run whose every depth follows an exact damped, delayed wave with a slow
// drift: the fit must give back its amplitude, lag and mean.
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
      record.rows.push_back({z, T, T});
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
  }
  // Shorter than a period: said, not fitted.
  run.steps.resize(40);
  waves.clear();
  EXPECT_EQ(fit_depth_waves(run, waves),
            "synthetic/history.csv: the run is shorter than one period (24 h)");
}

}  // namespace
