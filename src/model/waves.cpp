#include "model/waves.hpp"

#include <cmath>
#include <numbers>

double thermal_diffusivity(double conductivity, double capacity) {
  return conductivity / capacity;
}

double damping_depth(double diffusivity, double omega) {
  return std::sqrt((diffusivity + diffusivity) / omega);
}

double angular_frequency(double period_h) {
  return 2 * std::numbers::pi / period_h;
}

double wave_period(double omega) {
  return 2 * std::numbers::pi / omega;
}

double wave_amplitude(double swing_C, double z, double zd) {
  return swing_C * std::exp(-z / zd);
}

double wave_lag(double z, double zd, double omega) {
  return (z / zd) / omega;
}

double deep_wave_temperature(double mean_C, double swing_C, double omega, double zd, double z,
                             double time_h) {
  // The wave is damped and delayed by the same factor z/zd; above the
  // surface (z < 0) the same formula leads and amplifies.
  const double amplitude = wave_amplitude(swing_C, z, zd);
  return std::sin(omega * time_h - z / zd) * amplitude + mean_C;
}
