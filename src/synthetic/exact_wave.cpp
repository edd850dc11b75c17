/*
 * Solves the quadratic for k, taking the root that fades downward: the principal square root's
 * real part exceeds |v|.
 */
#include "synthetic/exact_wave.hpp"

#include <complex>

Travel travel(double kappa, double velocity, double f) {
  if (f == 0) return {0, 0};
  if (velocity == 0) {
    const double k = std::sqrt(f / (2 * kappa));
    return {k, k};
  }
  const std::complex<double> k =
      (std::sqrt(std::complex<double>(velocity * velocity, 4 * f * kappa)) - velocity) /
      (2 * kappa);
  return {k.real(), k.imag()};
}
