#include "model/case_run.hpp"

#include <cmath>
#include <vector>

#include "model/grid.hpp"
#include "model/theta_step.hpp"

namespace {

void periodic_profile(const PeriodicState& state, double spacing, double time,
                      std::vector<double>& v) {
  for (std::size_t i = 0; i < v.size(); ++i) {
    v[i] = periodic_temperature(state, node_depth(static_cast<int>(i), spacing), time);
  }
}

// The bottom of a step: a deep soil's periodic value below the column, or
// the case's own.
StepBottom step_bottom(const SoilCase& c, double periodic_below) {
  return c.bottom == BottomKind::given ? StepBottom{BottomKind::given, periodic_below}
                                       : StepBottom{c.bottom, c.bottom_C};
}

// Keeps the largest |numerical − periodic state| over nodes 1 … N.
void track_difference(RunDifference& diff, const std::vector<double>& T,
                      const std::vector<double>& Ta, int N, double spacing, double time) {
  for (int i = 1; i <= N; ++i) {
    const double d = std::fabs(T[i] - Ta[i]);
    // A nan (a blown-up run) wins over every number, so that it is seen.
    if (d > diff.max_abs_C || (std::isnan(d) && !std::isnan(diff.max_abs_C))) {
      diff.max_abs_C = d;
      diff.depth_cm = node_depth(i, spacing);
      diff.time_h = time;
    }
  }
}

void track_last_day(RunDifference& diff, const std::vector<double>& T,
                    const std::vector<double>& Ta, int N) {
  for (int i = 1; i <= N; ++i) {
    diff.last_day_max_C = std::max(diff.last_day_max_C, std::fabs(T[i] - Ta[i]));
  }
}

}  // namespace

RunDifference run_case(const SoilCase& c, const std::function<void(const StepView&)>& on_step) {
  const CaseSetup s = case_setup(c);
  const int N = s.N;
  const LayeredColumn column = case_column(c);
  const PeriodicState state = periodic_state(column, case_surface(c));
  const Column cells = layered_cells(column, N, c.dz);
  StepWorkspace workspace;

  std::vector<double> T(static_cast<std::size_t>(N) + 2, c.initial_C);
  std::vector<double> Ta(T.size());
  if (c.start == StartKind::periodic) {
    periodic_profile(state, c.dz, 0.0, T);
  }
  RunDifference diff;
  double t = 0.0;
  do {
    t = t + s.dt;
    periodic_profile(state, c.dz, t, Ta);
    advance_column(cells, workspace, T.data(), Ta[0], step_bottom(c, Ta[N + 1]), s.dt, c.theta,
                   c.boundary);
    ++diff.steps;
    track_difference(diff, T, Ta, N, c.dz, t);
    if (t > s.tend - 24.0) {
      track_last_day(diff, T, Ta, N);
    }
    if (on_step) {
      on_step(StepView{diff.steps, t, N, c.dz, T.data(), Ta.data(),
                       periodic_temperature(state, 0.0, t)});
    }
  } while (t < s.tend);
  return diff;
}
