#include "model/periodic_wave.hpp"

#include <cmath>
#include <complex>
#include <numbers>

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
  const double period = 2 * std::numbers::pi / omega;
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
