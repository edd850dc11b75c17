#include "studies/convergence.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/case_run.hpp"
#include "studies/stability_map.hpp"

namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The interior values T[1 … N] after every step of a run, step by step.
struct RunProfiles {
  int N = 0;
  long long steps = 0;
  std::vector<double> values;  // step j (from 1) at [(j − 1)·N, j·N)
};

RunProfiles run_profiles(const SoilCase& lab_case) {
  RunProfiles profiles;
  run_case(lab_case, [&profiles](const StepView& view) {
    profiles.N = view.N;
    ++profiles.steps;
    profiles.values.insert(profiles.values.end(), view.T + 1, view.T + 1 + view.N);
  });
  return profiles;
}

// The larger of two differences, where nan (a blown-up run) wins.
double larger(double a, double b) {
  return std::isnan(a) || b > a || std::isnan(b) ? b : a;
}

// Largest difference between a run and one with half its time step, at the
// times both reach: coarse step j is fine step 2j. The end test (step until
// the time is no longer below the end) may give the fine run one step more
// than twice the coarse run's, or one fewer, so only the shared steps count.
double largest_difference_at_shared_steps(const RunProfiles& coarse, const RunProfiles& fine) {
  const long long shared = std::min(coarse.steps, fine.steps / 2);
  const auto n = static_cast<std::size_t>(coarse.N);
  double largest = 0;
  for (long long j = 1; j <= shared; ++j) {
    const double* c = coarse.values.data() + static_cast<std::size_t>(j - 1) * n;
    const double* f = fine.values.data() + static_cast<std::size_t>(2 * j - 1) * n;
    for (std::size_t i = 0; i < n; ++i) {
      largest = larger(largest, std::fabs(c[i] - f[i]));
    }
  }
  return largest;
}

// Which levels blew up, and observed_order of each level from the one
// before it where neither did.
void set_observed_orders(std::vector<ConvergenceLevel>& levels) {
  for (std::size_t k = 0; k < levels.size(); ++k) {
    levels[k].blown_up = has_blown_up(levels[k].max_difference_C);
    const bool comparable = k > 0 && !levels[k].blown_up && !levels[k - 1].blown_up;
    levels[k].observed_order =
        comparable ? std::log2(levels[k - 1].max_difference_C / levels[k].max_difference_C) : nan;
  }
}

}  // namespace

std::string refined_step_name(RefinedStep study) {
  return study == RefinedStep::time ? "time" : "space";
}

std::string boundary_name(BoundaryTreatment boundary) {
  return std::string(name_of(boundary_names, boundary));
}

ConvergenceSeries time_convergence(double theta, BoundaryTreatment boundary, int halvings) {
  ConvergenceSeries series;
  series.study = RefinedStep::time;
  series.boundary = boundary;
  series.theta = theta;
  series.expected_order = expected_time_order(theta, boundary);

  SoilCase lab_case;
  lab_case.theta = theta;
  lab_case.boundary = boundary;
  RunProfiles coarse = run_profiles(lab_case);
  for (int k = 1; k <= halvings; ++k) {
    ConvergenceLevel level;
    level.dz_cm = lab_case.dz;
    level.dt_h = case_setup(lab_case).dt;
    // Scaling by a power of two is exact: this level's dt is dt/2^k to the last bit.
    lab_case.dt_factor = std::ldexp(standard::dt_factor, -k);
    RunProfiles fine = run_profiles(lab_case);
    level.max_difference_C = largest_difference_at_shared_steps(coarse, fine);
    series.levels.push_back(level);
    coarse = std::move(fine);
  }
  set_observed_orders(series.levels);
  return series;
}

ConvergenceSeries space_convergence(double theta, BoundaryTreatment boundary,
                                    const std::vector<double>& spacings) {
  ConvergenceSeries series;
  series.study = RefinedStep::space;
  series.boundary = boundary;
  series.theta = theta;
  series.expected_order = expected_space_order(theta, boundary);
  for (const double spacing : spacings) {
    SoilCase lab_case;
    lab_case.theta = theta;
    lab_case.boundary = boundary;
    lab_case.dz = spacing;
    lab_case.dt_factor = 2.0;  // mesh ratio 1: dt = dz²/kappa
    ConvergenceLevel level;
    level.dz_cm = spacing;
    level.dt_h = case_setup(lab_case).dt;
    level.max_difference_C = run_case(lab_case).max_abs_C;
    series.levels.push_back(level);
  }
  set_observed_orders(series.levels);
  return series;
}

std::vector<ConvergenceSeries> run_convergence_study(const std::vector<double>& thetas) {
  std::vector<ConvergenceSeries> all;
  for (const RefinedStep study : {RefinedStep::time, RefinedStep::space}) {
    for (const BoundaryTreatment boundary :
         {BoundaryTreatment::soiltemp, BoundaryTreatment::textbook}) {
      for (const double theta : thetas) {
        all.push_back(study == RefinedStep::time
                          ? time_convergence(theta, boundary, time_study_halvings)
                          : space_convergence(theta, boundary, space_study_spacings));
      }
    }
  }
  return all;
}
