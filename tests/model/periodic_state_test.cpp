#include "model/periodic_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/standard_case.hpp"
#include "model/waves.hpp"

namespace {

using PeriodicState_ = ::testing::Test;

// Peat over sand, 30 cm, with the bottom asked for.
LayeredColumn peat_over_sand(BottomKind bottom) {
  LayeredColumn c;
  c.layers = {{0, 4.02, 18.0, "peat-saturated"}, {8, 1.28, 10.8, "sand-dry"}};
  c.bottom_cm = 30;
  c.bottom = bottom;
  c.bottom_C = 12;
  return c;
}

Surface daily_and_yearly() {
  Surface s;
  s.mean_C = 8;
  s.swing_C = 6;
  s.omega = angular_frequency(24);
  s.annual_swing_C = 9;
  s.annual_peak_h = 24 * 199;
  return s;
}

// The state solves the problem it claims to, checked with nothing but finite
// differences: the surface follows its waves, the heat equation holds inside
// each soil, temperature and flux are continuous on the face between them,
// and the bottom does what it should.
TEST_F(PeriodicState_, TwoLayersSatisfyTheEquationTheFaceAndEachBottom) {
  const Surface surface = daily_and_yearly();
  for (const BottomKind bottom : {BottomKind::given, BottomKind::no_flux, BottomKind::fixed}) {
    SCOPED_TRACE(static_cast<int>(bottom));
    const LayeredColumn c = peat_over_sand(bottom);
    const PeriodicState s = periodic_state(c, surface);
    const double w_year = angular_frequency(hours_per_year);
    for (const double t : {0.0, 5.0, 13.5, 4000.0}) {
      const double at_surface =
          surface.mean_C + surface.swing_C * std::sin(surface.omega * t) +
          surface.annual_swing_C * std::cos(w_year * (t - surface.annual_peak_h));
      EXPECT_NEAR(periodic_temperature(s, 0.0, t), at_surface, 1e-9);
      // κ·∂²T/∂z² = ∂T/∂t inside each soil.
      for (const double z : {3.0, 6.5, 12.0, 25.0}) {
        const double kappa =
            c.layers[layer_at(c, z)].conductivity / c.layers[layer_at(c, z)].capacity;
        const double h = 1e-3, k = 1e-3;
        const double Tzz = (periodic_temperature(s, z + h, t) - 2 * periodic_temperature(s, z, t) +
                            periodic_temperature(s, z - h, t)) /
                           (h * h);
        const double Tt =
            (periodic_temperature(s, z, t + k) - periodic_temperature(s, z, t - k)) / (2 * k);
        EXPECT_NEAR(kappa * Tzz, Tt, 2e-4) << "z " << z << ", t " << t;
      }
      // The face at 8 cm: the same temperature on both sides, the same flux.
      EXPECT_NEAR(periodic_temperature(s, 8.0 - 1e-9, t), periodic_temperature(s, 8.0, t), 1e-7);
      EXPECT_NEAR(periodic_flux(s, 8.0, t, 0), periodic_flux(s, 8.0, t, 1), 1e-9);
      if (bottom == BottomKind::no_flux) {
        EXPECT_NEAR(periodic_flux(s, 30.0, t, 1), 0.0, 1e-9);
      }
      if (bottom == BottomKind::fixed) {
        EXPECT_NEAR(periodic_temperature(s, 30.0, t), 12.0, 1e-9);
      }
    }
    if (bottom == BottomKind::given) {
      // Deep in the sand the daily wave is gone (waves add, so taking it
      // away changes nothing there); the yearly one is not.
      Surface yearly_only = surface;
      yearly_only.swing_C = 0;
      const PeriodicState y = periodic_state(c, yearly_only);
      EXPECT_NEAR(periodic_temperature(s, 200.0, 7.0), periodic_temperature(y, 200.0, 7.0), 1e-6);
      double yearly_swing = 0;
      for (int day = 0; day < 365; day += 5) {
        yearly_swing = std::max(
            yearly_swing, std::fabs(periodic_temperature(y, 200.0, 24 * day) - surface.mean_C));
      }
      EXPECT_GT(yearly_swing, 1.0);
    }
  }
}

}  // namespace
