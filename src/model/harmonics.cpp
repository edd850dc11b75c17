/*
 * Fits a wave by linear least squares, one row per sample that is not nan. Amplitude and phase
 * enter as cosine and sine coefficients, which keeps the problem linear, and are recovered after
 * the solve. A rank check on the pivoted QR decides whether the fit stands, is repeated without
 * the other periods, or yields nothing.
 */
#include "model/harmonics.hpp"

#include <Eigen/Dense>

#include <cmath>

#include "model/waves.hpp"

std::optional<Harmonic> fit_harmonic(std::span<const double> times_h,
                                     std::span<const double> values, double period_h,
                                     double origin_h, double middle_h, std::size_t min_samples,
                                     std::span<const double> other_periods_h) {
  std::size_t count = 0;
  for (const double v : values) count += std::isnan(v) ? 0 : 1;
  if (count < min_samples || count < 4) {
    return std::nullopt;
  }
  const double omega = angular_frequency(period_h);
  const auto columns = static_cast<Eigen::Index>(4 + 2 * other_periods_h.size());
  Eigen::MatrixXd design(static_cast<Eigen::Index>(count), columns);
  Eigen::VectorXd observed(static_cast<Eigen::Index>(count));
  Eigen::Index row = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i])) continue;
    const double angle = omega * (times_h[i] - origin_h);
    design(row, 0) = 1.0;
    design(row, 1) = times_h[i] - middle_h;
    design(row, 2) = std::cos(angle);
    design(row, 3) = std::sin(angle);
    for (std::size_t k = 0; k < other_periods_h.size(); ++k) {
      const double other = angular_frequency(other_periods_h[k]) * (times_h[i] - origin_h);
      design(row, static_cast<Eigen::Index>(4 + 2 * k)) = std::cos(other);
      design(row, static_cast<Eigen::Index>(5 + 2 * k)) = std::sin(other);
    }
    observed(row) = values[i];
    ++row;
  }
  const auto solver = design.colPivHouseholderQr();
  // Also catches fewer rows than columns: 5 samples with one other period make 6 columns. The
  // retry passes no other periods, so it recurses only once.
  if (solver.rank() < columns) {
    if (!other_periods_h.empty()) {
      return fit_harmonic(times_h, values, period_h, origin_h, middle_h, min_samples);
    }
    return std::nullopt;  // all at one time of day, say: no wave to see
  }
  const Eigen::VectorXd c = solver.solve(observed);
  Harmonic harmonic;
  harmonic.samples = count;
  harmonic.mean = c(0);
  // c(2)·cos + c(3)·sin equals amplitude·cos(angle − phase): coefficients 3 and 4 give amplitude 5
  // and phase about 0.927.
  harmonic.amplitude = std::hypot(c(2), c(3));
  harmonic.phase = std::atan2(c(3), c(2));
  return harmonic;
}
