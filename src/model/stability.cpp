/*
 * Stateless formulas for the θ-scheme's stability and order of accuracy; stable_in_theory builds
 * on stable_mesh_ratio_limit, while largest_amplification scans the grid's modes without it.
 */
#include "model/stability.hpp"

#include <cmath>
#include <limits>
#include <numbers>

double stable_mesh_ratio_limit(double theta) {
  // From 0.5 on the denominator below is zero or negative; theta = 0.25 gives a limit of 1.
  if (theta >= 0.5) {
    return std::numeric_limits<double>::infinity();
  }
  return 1.0 / (2.0 * (1.0 - 2.0 * theta));
}

bool stable_in_theory(double theta, double mesh_ratio) {
  return theta >= 0.5 || mesh_ratio <= stable_mesh_ratio_limit(theta);
}

double largest_amplification(double theta, double mesh_ratio, int N) {
  // Stays 0 for N below 1, which has no modes.
  double largest = 0;
  for (int k = 1; k <= N; ++k) {
    const double sine = std::sin(k * std::numbers::pi / (2.0 * (N + 1)));
    const double s = sine * sine;
    const double factor =
        std::fabs(1 - 4 * (1 - theta) * mesh_ratio * s) / (1 + 4 * theta * mesh_ratio * s);
    largest = std::fmax(largest, factor);
  }
  return largest;
}

int expected_time_order(double theta, BoundaryTreatment boundary) {
  return boundary == BoundaryTreatment::textbook && theta == 0.5 ? 2 : 1;
}

int expected_space_order(double /*theta*/, BoundaryTreatment /*boundary*/) {
  return 2;
}
