/*
 * Fits the non-NaN samples by least squares on four columns, using column-pivoted QR, then turns
 * the cosine and sine coefficients into an amplitude and a phase.
 */
#include "model/harmonics.hpp"

#include <Eigen/Dense>

#include <cmath>

#include "model/waves.hpp"

std::optional<Harmonic> fit_harmonic(std::span<const double> times_h,
                                     std::span<const double> values, double period_h,
                                     double origin_h, double middle_h, std::size_t min_samples) {
  std::size_t count = 0;
  for (const double v : values) count += std::isnan(v) ? 0 : 1;
  if (count < min_samples || count < 4) {
    return std::nullopt;
  }
  const double omega = angular_frequency(period_h);
  Eigen::MatrixXd design(static_cast<Eigen::Index>(count), 4);
  Eigen::VectorXd observed(static_cast<Eigen::Index>(count));
  Eigen::Index row = 0;
  // times_h is read at the same index as values, so it must be at least as long.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i])) continue;
    const double angle = omega * (times_h[i] - origin_h);
    design.row(row) << 1.0, times_h[i] - middle_h, std::cos(angle), std::sin(angle);
    observed(row) = values[i];
    ++row;
  }
  const auto solver = design.colPivHouseholderQr();
  if (solver.rank() < 4) {
    return std::nullopt;  // all at one time of day, say: no wave to see
  }
  const Eigen::Vector4d c = solver.solve(observed);
  Harmonic harmonic;
  harmonic.samples = count;
  harmonic.mean = c(0);
  // C·cos + S·sin equals A·cos(angle − phase): C = 0 and S = 2 give amplitude 2 and phase π/2, a
  // peak a quarter period after origin_h.
  harmonic.amplitude = std::hypot(c(2), c(3));
  harmonic.phase = std::atan2(c(3), c(2));
  return harmonic;
}
