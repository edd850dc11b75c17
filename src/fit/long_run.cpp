/*
 * Gives the pieces of an interval for correlated residuals: long_run_covariance sums weighted
 * lagged products of the scores, sandwich places that sum between inverses of the normal
 * equations, and interval_quantile supplies the factor for the resulting standard error.
 */
#include "fit/long_run.hpp"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Autocorrelations past this are taken as this: the bandwidth rule divides
// by 1 − ρ.
constexpr double most_rho = 0.97;

// Andrews' plug-in bandwidth for the Parzen kernel from an AR(1) fitted to
// each column: 2.6614·(α(2)·n)^⅕.
double parzen_bandwidth(const Eigen::MatrixXd& scores) {
  const Eigen::Index n = scores.rows();
  double numerator = 0;
  double denominator = 0;
  for (Eigen::Index c = 0; c < scores.cols(); ++c) {
    const auto now = scores.col(c).tail(n - 1);
    const auto before = scores.col(c).head(n - 1);
    const double lagged = before.squaredNorm();
    // An all-zero column has no ρ and would divide by zero.
    if (lagged <= 0) continue;
    const double rho = std::clamp(now.dot(before) / lagged, -most_rho, most_rho);
    const double sigma2 = (now - rho * before).squaredNorm() / static_cast<double>(n - 1);
    const double s4 = sigma2 * sigma2;
    numerator += 4 * rho * rho * s4 / std::pow(1 - rho, 8);
    denominator += s4 / std::pow(1 - rho, 4);
  }
  // A bandwidth of zero adds no lag, which leaves the plain sum of squares.
  if (denominator <= 0) return 0;
  return 2.6614 * std::pow(numerator / denominator * static_cast<double>(n), 0.2);
}

// Expects x from 0 to 1; both branches give 0.25 at 0.5.
double parzen_weight(double x) {
  return x <= 0.5 ? 1 - 6 * x * x + 6 * x * x * x : 2 * std::pow(1 - x, 3);
}

}  // namespace

Eigen::MatrixXd long_run_covariance(const Eigen::MatrixXd& scores) {
  const Eigen::Index n = scores.rows();
  Eigen::MatrixXd meat = scores.transpose() * scores;
  if (n < 3) return meat;
  // The cap keeps every lag below n − 1, so the row blocks are never empty.
  const double bandwidth = std::min(parzen_bandwidth(scores), static_cast<double>(n - 1));
  // Stopping short of the bandwidth keeps x below 1. A bandwidth of 4 weights lags 1, 2 and 3 by
  // 0.71875, 0.25 and 0.03125.
  for (Eigen::Index l = 1; static_cast<double>(l) < bandwidth; ++l) {
    const double weight = parzen_weight(static_cast<double>(l) / bandwidth);
    const Eigen::MatrixXd gamma = scores.bottomRows(n - l).transpose() * scores.topRows(n - l);
    // The transpose counts the pairs in the opposite order and keeps the sum symmetric.
    meat += weight * (gamma + gamma.transpose());
  }
  return meat;
}

Eigen::MatrixXd sandwich(const Eigen::MatrixXd& bread, const Eigen::MatrixXd& meat) {
  // The pseudo-inverse still gives a result when bread is singular.
  const Eigen::MatrixXd inverse = bread.completeOrthogonalDecomposition().pseudoInverse();
  return inverse * meat * inverse.transpose();
}

double interval_quantile(double dof) {
  // The negated test also sends NaN to the normal quantile.
  if (!(dof >= 1) || dof > 1000) {
    return boost::math::quantile(boost::math::normal_distribution<double>(), 0.975);
  }
  return boost::math::quantile(boost::math::students_t_distribution<double>(dof), 0.975);
}
