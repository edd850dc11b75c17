// Whether the 95 % intervals hold what they claim: on records of a known κ
// (and v) made by the exact solution, with the errors real records have
// (white sensor noise, AR(1) noise correlated from hour to hour, a daily
// swing that changes from day to day, slow sensor drift, all at once), how
// often each method's unflagged interval holds the truth, window by window
// and over the whole period. The figures are printed; the test asserts a
// bound with a margin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "fit/field_fit.hpp"
#include "synthetic/synthetic_record.hpp"

namespace {

constexpr double true_kappa = 6.0;

struct Noise {
  const char* name;
  RecordRecipe recipe;
};

RecordRecipe base(double velocity) {
  RecordRecipe r;
  r.kappa = true_kappa;
  r.velocity = velocity;
  r.depths_cm = {2, 6, 12};
  r.days = 12;
  return r;
}

std::vector<Noise> noises(double velocity) {
  Noise white{"white", base(velocity)};
  white.recipe.white_C = 0.1;
  Noise ar{"AR(1)", base(velocity)};
  ar.recipe.ar_C = 0.15;
  ar.recipe.ar_rho = 0.9;
  Noise weather{"weather", base(velocity)};
  weather.recipe.swing_change = 0.3;
  weather.recipe.mean_change_C = 1.5;
  weather.recipe.white_C = 0.05;
  Noise drift{"drift", base(velocity)};
  drift.recipe.drift_C_per_day = 0.03;
  drift.recipe.white_C = 0.05;
  Noise all{"all", weather.recipe};
  all.recipe.ar_C = 0.15;
  all.recipe.drift_C_per_day = 0.03;
  return {white, ar, weather, drift, all};
}

bool holds(const Interval& range, double value) {
  return range.known() && range.low <= value && value <= range.high;
}

// Of a method's estimates: how many, how many unflagged, and of those how
// many hold the truth.
struct Tally {
  int rows = 0;
  int sound = 0;
  int held = 0;

  double share_held() const { return sound == 0 ? 1.0 : static_cast<double>(held) / sound; }
  double share_sound() const { return rows == 0 ? 0.0 : static_cast<double>(sound) / rows; }
};

using Tallies = std::map<std::string, Tally>;

// The day windows' κ (and v with advection) of every method.
void count_windows(const FieldFit& fit, double velocity, bool advection, Tallies& tallies) {
  for (const auto& row : fit.estimates) {
    if (row.window != "day" || row.start_h < 24) continue;  // the first day spins the model up
    if (advection && row.method != "numerical" && row.method != "amplitude-phase") continue;
    Tally& t = tallies[row.method];
    ++t.rows;
    if (row.flags != 0) continue;
    ++t.sound;
    const bool kappa = holds(row.kappa_range, true_kappa);
    const bool v = !advection || holds(row.velocity_range, velocity);
    t.held += kappa && v ? 1 : 0;
  }
}

void report(const char* noise, const Tallies& tallies) {
  for (const auto& [method, t] : tallies) {
    std::printf("%-8s %-16s day windows: %3d of %3d unflagged, %5.1f %% of them hold the truth\n",
                noise, method.c_str(), t.sound, t.rows, 100 * t.share_held());
  }
}

void expect_day_coverage(double velocity, bool advection, int records) {
  FitRequest request;
  request.window = WindowKind::day;
  request.settings.advection = advection;
  for (const Noise& noise : noises(velocity)) {
    Tallies tallies;
    for (int r = 0; r < records; ++r) {
      RecordRecipe recipe = noise.recipe;
      recipe.seed = static_cast<unsigned>(100 + r);
      count_windows(fit_field(synthetic_record(recipe), std::nullopt, request), velocity, advection,
                    tallies);
    }
    report(noise.name, tallies);
    for (const auto& [method, t] : tallies) {
      EXPECT_GE(t.share_held(), 0.85) << noise.name << " " << method;
      if (method == "numerical") {
        EXPECT_GE(t.share_sound(), 0.5) << noise.name;
      }
    }
  }
}

TEST(IntervalCoverage, DayWindowsHoldTheTrueKappa) {
  expect_day_coverage(0.0, false, 4);
}

TEST(IntervalCoverage, DayWindowsHoldTheTrueKappaAndVelocityWithAdvection) {
  expect_day_coverage(0.1, true, 3);
}

// The whole period's v interval of the numerical fit under AR(1) noise.
TEST(IntervalCoverage, WholePeriodVelocityHoldsTheTruth) {
  FitRequest request;
  request.window = WindowKind::week;
  request.settings.advection = true;
  RecordRecipe recipe = base(0.1);
  recipe.ar_C = 0.15;
  int held = 0;
  const int records = 10;
  for (int r = 0; r < records; ++r) {
    recipe.seed = static_cast<unsigned>(300 + r);
    const FieldFit fit = fit_field(synthetic_record(recipe), std::nullopt, request);
    held += holds(fit.whole.fit.velocity_range, 0.1) ? 1 : 0;
  }
  std::printf("whole-period v under AR(1): %d of %d records hold the truth\n", held, records);
  EXPECT_GE(held, 8);
}

}  // namespace
