#include "model/periodic_wave.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "model/waves.hpp"

ExactWave periodic_wave(const PeriodicState& state, double z) {
  // The state with its mean and yearly wave taken out is Re[W(z)·e^(iωt)]:
  // t = 0 gives Re W, a quarter period later −Im W.
  PeriodicState daily = state;
  daily.surface.mean_C = 0;
  daily.surface.annual_swing_C = 0;
  daily.mean_flux = 0;
  daily.waves.resize(1);
  const double omega = state.surface.omega;
  const double quarter = std::numbers::pi / (2 * omega);
  const std::complex<double> w(periodic_temperature(daily, z, 0.0),
                               -periodic_temperature(daily, z, quarter));
  // Its peak is at ω·t = −arg W; the surface's, swing·sin(ω·t), a quarter
  // period after t = 0.
  const double period = wave_period(omega);
  ExactWave wave;
  wave.amplitude_C = std::abs(w);
  wave.lag_h = std::fmod(-std::arg(w) / omega - quarter + 2 * period, period);
  // The mean part alone: no waves, no swing.
  PeriodicState mean = state;
  mean.surface.swing_C = 0;
  mean.surface.annual_swing_C = 0;
  mean.waves.clear();
  wave.mean_C = periodic_temperature(mean, z, 0.0);
  return wave;
}

namespace {

// The coldest temperature at depth z over the longest period.
double coldest_at(const PeriodicState& state, double z) {
  double shortest = wave_period(state.waves.front().omega);
  double longest = shortest;
  for (const WaveState& wave : state.waves) {
    shortest = std::min(shortest, wave_period(wave.omega));
    longest = std::max(longest, wave_period(wave.omega));
  }
  const double step = shortest / 20;
  const auto at = [&](double t) { return periodic_temperature(state, z, t); };
  const auto samples = static_cast<long long>(std::ceil(longest / step));
  double coldest_t = 0, coldest = at(0.0);
  for (long long k = 1; k < samples; ++k) {
    const double t = static_cast<double>(k) * step;
    if (const double value = at(t); value < coldest) {
      coldest = value;
      coldest_t = t;
    }
  }
  // The samples miss the true minimum by up to a step (at depth the wave's
  // phase moves it off them): a golden-section search within a step either
  // side finds it.
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double low = coldest_t - step, high = coldest_t + step;
  while (high - low > 1e-6 * step) {
    const double a = high - ratio * (high - low), b = low + ratio * (high - low);
    if (at(a) < at(b)) {
      high = b;
    } else {
      low = a;
    }
  }
  return std::min(coldest, at((low + high) / 2));
}

}  // namespace

double periodic_frost_depth(const PeriodicState& state, double bottom_cm) {
  if (state.waves.empty() || coldest_at(state, 0.0) > 0) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Down from the surface in 200 steps to the first depth that never
  // freezes (a bottom held below 0 °C freezes the soil above it too, which
  // is not the surface's frost), then halving between the two.
  const double step = bottom_cm / 200;
  double frozen = 0;
  while (frozen < bottom_cm && coldest_at(state, std::min(frozen + step, bottom_cm)) <= 0) {
    frozen = std::min(frozen + step, bottom_cm);
  }
  if (frozen >= bottom_cm) {
    return bottom_cm;
  }
  double thawed = std::min(frozen + step, bottom_cm);
  while (thawed - frozen > 1e-3) {
    const double middle = (frozen + thawed) / 2;
    (coldest_at(state, middle) <= 0 ? frozen : thawed) = middle;
  }
  return (frozen + thawed) / 2;
}
