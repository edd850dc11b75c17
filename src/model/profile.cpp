#include "model/profile.hpp"

#include <limits>

#include "model/grid.hpp"

double deepest_at_or_below(const double* T, int N, double spacing, double level_C) {
  for (int i = N; i >= 1; --i) {
    if (T[i] <= level_C) {
      if (i == N || T[i + 1] == T[i]) {
        return node_depth(i, spacing);
      }
      // Between node i (at or below) and node i + 1 (above), linearly.
      const double f = (level_C - T[i]) / (T[i + 1] - T[i]);
      return node_depth(i, spacing) + f * spacing;
    }
  }
  return std::numeric_limits<double>::quiet_NaN();
}
