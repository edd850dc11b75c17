/*
 * Builds the axes of weights and mesh ratios, runs the standard case once per pair, and counts
 * where outcome and theory part. Each cell keeps the measured difference beside the predicted
 * stability and growth, so the summary needs no further runs. One blow-up test serves the whole
 * tally.
 */
#include "studies/stability_map.hpp"

#include <cmath>
#include <limits>

#include "model/case_run.hpp"

std::vector<double> stability_thetas(int count) {
  std::vector<double> thetas;
  thetas.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    // k/(count − 1) rather than a running sum, so that 0.7 is the literal 0.7.
    thetas.push_back(static_cast<double>(k) / (count - 1));
  }
  return thetas;
}

std::vector<double> stability_mesh_ratios(int count) {
  std::vector<double> ratios;
  ratios.reserve(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k) {
    // With count = 5 the exponents are −1, −0.5, 0, 0.5 and 1; a count of 1 would divide zero by
    // zero.
    const double exponent = -1.0 + 2.0 * static_cast<double>(k) / (count - 1);
    ratios.push_back(std::pow(10.0, exponent));
  }
  return ratios;
}

bool has_blown_up(double max_difference_C) {
  // Negated because nan fails every comparison: written as a plain > it would pass for a stable
  // run.
  return !(max_difference_C <= blown_up_difference_C);
}

StabilityCell run_stability_cell(double theta, double mesh_ratio) {
  SoilCase lab_case;
  lab_case.theta = theta;
  // dt = dz²·factor/(2·kappa), so r = kappa·dt/dz² = factor/2.
  lab_case.dt_factor = 2.0 * mesh_ratio;
  StabilityCell cell;
  cell.theta = theta;
  cell.mesh_ratio = mesh_ratio;
  const RunDifference diff = run_case(lab_case);
  cell.max_difference_C = diff.max_abs_C;
  cell.stable_in_theory = stable_in_theory(theta, mesh_ratio);
  cell.steps = diff.steps;
  // Growth compounds per step: a factor of 1.1 over 100 steps gives about 13781, and a large
  // enough one overflows to inf.
  cell.growth_in_theory = std::pow(largest_amplification(theta, mesh_ratio, case_setup(lab_case).N),
                                   static_cast<double>(diff.steps));
  return cell;
}

std::vector<StabilityCell> run_stability_map(const std::vector<double>& thetas,
                                             const std::vector<double>& mesh_ratios) {
  std::vector<StabilityCell> cells;
  cells.reserve(thetas.size() * mesh_ratios.size());
  for (const double theta : thetas) {
    for (const double ratio : mesh_ratios) {
      cells.push_back(run_stability_cell(theta, ratio));
    }
  }
  return cells;
}

StabilitySummary summarize_stability(const std::vector<StabilityCell>& cells) {
  StabilitySummary summary;
  for (const auto& cell : cells) {
    ++summary.cells;
    const bool blown = has_blown_up(cell.max_difference_C);
    summary.blown_up += blown ? 1 : 0;
    summary.unstable_in_theory += cell.stable_in_theory ? 0 : 1;
    // Equal flags mean a conflict: blown up though stable in theory, or bounded though unstable,
    // as slow growth over few steps can leave it.
    if (blown == cell.stable_in_theory) {
      ++summary.disagreements;
      summary.disagreeing.push_back(cell);
    }
  }
  return summary;
}
