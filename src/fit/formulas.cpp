/*
 * Closed-form estimates from two depths, and the inverse step from κ and v to a wave's damping and
 * delay. The functions share no state; phase_delay gives the wrapped delay the others take.
 */
#include "fit/formulas.hpp"

#include <cmath>
#include <complex>
#include <numbers>

double phase_delay(double upper_phase, double lower_phase) {
  const double two_pi = 2 * std::numbers::pi;
  // fmod leaves a value strictly within ±2π, so one turn added or taken is enough: phases 3 and −3
  // give −6, then about 0.283.
  double delay = std::fmod(lower_phase - upper_phase, two_pi);
  if (delay <= -std::numbers::pi) delay += two_pi;
  if (delay > std::numbers::pi) delay -= two_pi;
  return delay;
}

std::optional<double> amplitude_diffusivity(double omega, double dz, double upper_amplitude,
                                            double lower_amplitude) {
  // Written as a negation so that NaN amplitudes are refused too.
  if (!(upper_amplitude > lower_amplitude && lower_amplitude > 0)) {
    return std::nullopt;
  }
  const double ratio = std::log(upper_amplitude / lower_amplitude);
  return omega * dz * dz / (2 * ratio * ratio);
}

double phase_diffusivity(double omega, double dz, double delay) {
  return omega * dz * dz / (2 * delay * delay);
}

std::optional<Transport> amplitude_phase_transport(double omega, double dz, double upper_amplitude,
                                                   double lower_amplitude, double delay) {
  if (!(upper_amplitude > lower_amplitude && lower_amplitude > 0)) {
    return std::nullopt;
  }
  const double a = std::log(upper_amplitude / lower_amplitude);
  const double b = delay;
  const double sum = a * a + b * b;
  // Both results divide by b, so the delay must not be zero.
  return Transport{omega * dz * dz * a / (b * sum), (omega * dz / b) * (b * b - a * a) / sum};
}

WaveNumbers wave_numbers(double kappa, double velocity, double omega) {
  // The root with a positive real part: the wave fades downward.
  const std::complex<double> root =
      std::sqrt(std::complex<double>(velocity * velocity, 4 * omega * kappa));
  // With v = 0, κ = 2 and ω = 4 the root is 4 + 4i and k is 1 + 1i: damping and delay are equal
  // without flow.
  const std::complex<double> k = (root - velocity) / (2 * kappa);
  return {k.real(), k.imag()};
}
