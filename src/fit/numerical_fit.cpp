#include "fit/numerical_fit.hpp"

#include <boost/math/tools/minima.hpp>
#include <nlopt.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "fit/long_run.hpp"
#include "fit/parallel.hpp"
#include "model/waves.hpp"

namespace {

// Halving both dz and dt may move κ by less than this.
constexpr double grid_tolerance = 0.005;
// ln κ to about a millionth.
constexpr int brent_bits = 20;
constexpr std::uintmax_t most_iterations = 200;
// The starting grid's steps per period of the wave. For κ alone, 48:
// Crank–Nicolson's error in the wave's damping and lag at ω·dt = 2π/48 moves
// κ by about a tenth of a per cent, which the grid rule's check sees (a
// record that needs finer steps gets them there). With water moving, 96: v
// rides on the small difference between damping and lag, and 48 steps bias
// it by 5 % (0.105 for 0.1 cm/h at hourly samples), which the rule, judging
// κ, would let pass.
constexpr double steps_per_period = 48;
constexpr double steps_per_period_with_velocity = 96;
// Most node-steps one model run of a refined grid may take (a few seconds):
// each halving costs eight times the last, so a grid past this would keep
// the fit busy for hours.
constexpr double most_node_steps = 4e9;

// Node-steps of one model run over the whole record on grid.
double node_steps(const ColumnData& data, const ColumnGrid& grid) {
  const double span = data.times_h.empty() ? 0.0 : data.times_h.back() - data.times_h.front();
  return static_cast<double>(grid.N) * (span / grid.dt_h);
}

// A search's trial runs: how many, and the scores of the best, so that the
// fit need not run the model again where the search ends.
struct Trials {
  int evaluations = 0;
  double best_rmse = std::numeric_limits<double>::infinity();
  Transport best;
  ColumnScores best_scores;
};

double objective(const ColumnData& data, const ColumnGrid& grid,
                 const std::vector<RunPiece>& pieces, const FitSettings& settings,
                 Transport transport, Trials& trials) {
  ++trials.evaluations;
  ColumnScores scores =
      run_column(data, grid, {transport.kappa, transport.velocity, settings.theta}, pieces);
  const double rmse = scores.model_rmse();
  if (rmse < trials.best_rmse) {
    trials.best_rmse = rmse;
    trials.best = transport;
    trials.best_scores = std::move(scores);
  }
  // A diverging trial must not win: worse than any real fit.
  return std::isfinite(rmse) ? rmse : std::numeric_limits<double>::max();
}

// How a search ended: at a bound of its range, within its iterations.
struct SearchEnd {
  bool at_bound = false;
  bool converged = true;
};

// Within this of a bound (in ln κ, or v's scaled unit) is at the bound.
constexpr double bound_tolerance = 1e-4;

bool near_bound(double x, double low, double high) {
  return x - low < bound_tolerance || high - x < bound_tolerance;
}

Transport fit_kappa(const ColumnData& data, const ColumnGrid& grid,
                    const std::vector<RunPiece>& pieces, const FitSettings& settings,
                    Transport start, double span, Trials& trials, SearchEnd& end) {
  const auto f = [&](double log_kappa) {
    return objective(data, grid, pieces, settings, {std::exp(log_kappa), 0.0}, trials);
  };
  std::uintmax_t iterations = most_iterations;
  const double centre = std::log(start.kappa);
  const double low = centre - std::log(span);
  const double high = centre + std::log(span);
  const auto [best, value] =
      boost::math::tools::brent_find_minima(f, low, high, brent_bits, iterations);
  (void)value;
  end.at_bound = near_bound(best, low, high);
  end.converged = iterations < most_iterations;
  return {std::exp(best), 0.0};
}

struct TwoParameterProblem {
  const ColumnData* data;
  const ColumnGrid* grid;
  const std::vector<RunPiece>* pieces;
  const FitSettings* settings;
  double velocity_scale;
  Trials* trials;
};

double two_parameter_objective(const std::vector<double>& x, std::vector<double>&, void* context) {
  const auto* p = static_cast<const TwoParameterProblem*>(context);
  return objective(*p->data, *p->grid, *p->pieces, *p->settings,
                   {std::exp(x[0]), x[1] * p->velocity_scale}, *p->trials);
}

// v scaled by κ over the column's length (a Péclet number of 1), bounded
// where the central difference would start to wiggle on a coarse grid.
Transport fit_kappa_velocity(const ColumnData& data, const ColumnGrid& grid,
                             const std::vector<RunPiece>& pieces, const FitSettings& settings,
                             Transport start, double span, Trials& trials, SearchEnd& end) {
  const double length = data.bottom_cm - data.top_cm;
  TwoParameterProblem problem{&data, &grid, &pieces, &settings, start.kappa / length, &trials};
  nlopt::opt opt(nlopt::LN_BOBYQA, 2);
  const double centre = std::log(start.kappa);
  opt.set_lower_bounds({centre - std::log(span), -20.0});
  opt.set_upper_bounds({centre + std::log(span), 20.0});
  opt.set_min_objective(two_parameter_objective, &problem);
  opt.set_xtol_abs({1e-7, 1e-6});
  opt.set_maxeval(400);
  opt.set_initial_step({std::min(0.2, 0.4 * std::log(span)), 1.0});
  std::vector<double> x{centre, std::clamp(start.velocity / problem.velocity_scale, -19.0, 19.0)};
  double value = 0;
  try {
    end.converged = opt.optimize(x, value) != nlopt::MAXEVAL_REACHED;
  } catch (const nlopt::roundoff_limited&) {
    // x holds the best point found: as good as the arithmetic allows.
  }
  end.at_bound = near_bound(x[0], centre - std::log(span), centre + std::log(span)) ||
                 near_bound(x[1], -20.0, 20.0);
  return {std::exp(x[0]), x[1] * problem.velocity_scale};
}

}  // namespace

ColumnGrid starting_grid(const ColumnData& data, double kappa_guess, const FitSettings& settings) {
  const double frequency = angular_frequency(settings.period_h);
  const double damping_depth_cm = std::sqrt(2 * kappa_guess / frequency);
  const double length = data.bottom_cm - data.top_cm;
  const int intervals = std::max(4, static_cast<int>(std::ceil(6 * length / damping_depth_cm)));
  const double interval = sample_interval(data.times_h);
  const double steps = settings.advection ? steps_per_period_with_velocity : steps_per_period;
  return {intervals - 1, std::min(settings.period_h / steps, interval)};
}

NumericalFit fit_on_grid(const ColumnData& data, const ColumnGrid& grid,
                         const std::vector<RunPiece>& pieces, const FitSettings& settings,
                         Transport start, double span) {
  NumericalFit fit;
  fit.grid = grid;
  SearchEnd end;
  Trials trials;
  fit.transport = settings.advection
                      ? fit_kappa_velocity(data, grid, pieces, settings, start, span, trials, end)
                      : fit_kappa(data, grid, pieces, settings, start, span, trials, end);
  fit.evaluations = trials.evaluations;
  fit.at_bound = end.at_bound;
  fit.converged = end.converged;
  const bool ran =
      trials.best.kappa == fit.transport.kappa && trials.best.velocity == fit.transport.velocity;
  fit.scores =
      ran ? std::move(trials.best_scores)
          : run_column(data, grid, {fit.transport.kappa, fit.transport.velocity, settings.theta},
                       pieces);
  fit.rmse = fit.scores.model_rmse();
  fit.found = fit.scores.samples() > 0;
  return fit;
}

namespace {

// The Newton step on a halved grid: its differences 1 % apart in κ (and
// 5 % of κ over the column's length apart in v), and no step further than
// 10 % in κ trusted (the misfit is no parabola that far: search instead).
constexpr double newton_log_step = 0.01;
constexpr double newton_velocity_step = 0.05;
constexpr double newton_reach = 0.1;

// Trial runs side by side in one pass (run_columns): enough to keep the
// processor busy, few enough that the threads share the rest.
constexpr std::size_t runs_together = 3;

// The mean square misfit at each point, the runs side by side: in groups of
// runs_together, the groups on the settings' jobs threads.
std::vector<double> misfits(const ColumnData& data, const ColumnGrid& grid,
                            const std::vector<RunPiece>& pieces, const FitSettings& settings,
                            const std::vector<Transport>& points) {
  std::vector<double> values(points.size());
  const std::size_t groups = (points.size() + runs_together - 1) / runs_together;
  for_each_job(groups, settings.jobs, [&](std::size_t g) {
    const std::size_t first = g * runs_together;
    const std::size_t last = std::min(points.size(), first + runs_together);
    std::vector<ColumnParameters> parameters;
    parameters.reserve(last - first);
    for (std::size_t p = first; p < last; ++p) {
      parameters.push_back({points[p].kappa, points[p].velocity, settings.theta});
    }
    const auto scores = run_columns(data, grid, parameters, pieces);
    for (std::size_t p = first; p < last; ++p) {
      const double rmse = scores[p - first].model_rmse();
      values[p] = rmse * rmse;
    }
  });
  return values;
}

// κ (and v) where the misfit on grid is least, by one Newton step from at:
// its gradient and curvature in ln κ (and v) by central differences, the
// cross term by a forward one. None where the curvature is not positive or
// the step goes too far for a parabola.
std::optional<Transport> newton_step(const ColumnData& data, const ColumnGrid& grid,
                                     const std::vector<RunPiece>& pieces,
                                     const FitSettings& settings, Transport at, int& evaluations) {
  const double k = std::log(at.kappa);
  const double v = at.velocity;
  const double hk = newton_log_step;
  const double hv = newton_velocity_step * at.kappa / (data.bottom_cm - data.top_cm);
  std::vector<Transport> points{{at.kappa, v}, {std::exp(k + hk), v}, {std::exp(k - hk), v}};
  if (settings.advection) {
    points.insert(points.end(),
                  {{at.kappa, v + hv}, {at.kappa, v - hv}, {std::exp(k + hk), v + hv}});
  }
  const std::vector<double> f = misfits(data, grid, pieces, settings, points);
  evaluations += static_cast<int>(points.size());
  if (!std::all_of(f.begin(), f.end(), [](double x) { return std::isfinite(x); })) return {};
  const Eigen::Index n = settings.advection ? 2 : 1;
  Eigen::VectorXd gradient(n);
  Eigen::MatrixXd curvature(n, n);
  gradient(0) = (f[1] - f[2]) / (2 * hk);
  curvature(0, 0) = (f[1] - 2 * f[0] + f[2]) / (hk * hk);
  if (settings.advection) {
    gradient(1) = (f[3] - f[4]) / (2 * hv);
    curvature(1, 1) = (f[3] - 2 * f[0] + f[4]) / (hv * hv);
    curvature(0, 1) = curvature(1, 0) = (f[5] - f[1] - f[3] + f[0]) / (hk * hv);
  }
  const Eigen::LLT<Eigen::MatrixXd> factors(curvature);
  if (factors.info() != Eigen::Success) return {};
  const Eigen::VectorXd step = -factors.solve(gradient);
  if (!(std::fabs(step(0)) <= newton_reach)) return {};
  return Transport{std::exp(k + step(0)), settings.advection ? v + step(1) : 0.0};
}

// What halving the grid moves the fit by, told by one Newton step there
// when that says it is settled; none when a full search must tell.
bool settled_by_newton_step(const ColumnData& data, const ColumnGrid& finer,
                            const std::vector<RunPiece>& pieces, const FitSettings& settings,
                            WholeFit& whole) {
  const Transport& at = whole.fit.transport;
  const auto moved = newton_step(data, finer, pieces, settings, at, whole.fit.evaluations);
  if (!moved) return false;
  const double change = std::fabs(moved->kappa - at.kappa) / at.kappa;
  if (!(change < grid_tolerance)) return false;
  whole.grid_change = change;
  whole.velocity_change = std::fabs(moved->velocity - at.velocity);
  whole.grid_settled = true;
  return true;
}

}  // namespace

WholeFit first_whole_fit(const ColumnData& data, const FitSettings& settings, double kappa_guess) {
  WholeFit whole;
  whole.fit =
      fit_on_grid(data, starting_grid(data, kappa_guess, settings),
                  segment_pieces(data, settings.spin_up_h), settings, {kappa_guess, 0.0}, 30.0);
  whole.grid_change = std::numeric_limits<double>::quiet_NaN();
  whole.velocity_change = std::numeric_limits<double>::quiet_NaN();
  return whole;
}

void refine_whole_fit(const ColumnData& data, const FitSettings& settings, WholeFit& whole) {
  const std::vector<RunPiece> pieces = segment_pieces(data, settings.spin_up_h);
  const bool coarse_at_bound = whole.fit.at_bound;
  while (whole.fit.found) {
    const ColumnGrid finer{2 * whole.fit.grid.N + 1, whole.fit.grid.dt_h / 2};
    if (node_steps(data, finer) > most_node_steps) break;
    if (settled_by_newton_step(data, finer, pieces, settings, whole)) break;
    NumericalFit fine = fit_on_grid(data, finer, pieces, settings, whole.fit.transport, 1.2);
    fine.evaluations += whole.fit.evaluations;
    whole.grid_change =
        std::fabs(fine.transport.kappa - whole.fit.transport.kappa) / whole.fit.transport.kappa;
    whole.velocity_change = std::fabs(fine.transport.velocity - whole.fit.transport.velocity);
    if (whole.grid_change < grid_tolerance) {
      whole.fit.evaluations = fine.evaluations;
      whole.grid_settled = true;
      break;
    }
    whole.fit = std::move(fine);
  }
  whole.fit.at_bound = whole.fit.at_bound || coarse_at_bound;
}

WholeFit fit_whole_period(const ColumnData& data, const FitSettings& settings, double kappa_guess) {
  WholeFit whole = first_whole_fit(data, settings, kappa_guess);
  refine_whole_fit(data, settings, whole);
  return whole;
}

namespace {

// The residuals at the fit, every scored one in the run's order, and each
// one's sensitivity to ln κ (and v) by central differences: the runs side by
// side in one pass. No residuals where the runs scored different samples.
struct Sensitivities {
  std::vector<ScoredResidual> residuals;
  Eigen::MatrixXd jacobian;
};

Sensitivities sensitivities(const ColumnData& data, const NumericalFit& fit,
                            const std::vector<RunPiece>& pieces, const FitSettings& settings) {
  const double log_kappa = std::log(fit.transport.kappa);
  const double v = fit.transport.velocity;
  const double k_step = 0.01;
  const double v_step = 0.01 * fit.transport.kappa / (data.bottom_cm - data.top_cm);
  const std::size_t parameters = settings.advection ? 2 : 1;
  std::vector<ColumnParameters> runs{{std::exp(log_kappa), v, settings.theta}};
  for (std::size_t j = 0; j < parameters; ++j) {
    const double dk = j == 0 ? k_step : 0;
    const double dv = j == 1 ? v_step : 0;
    runs.push_back({std::exp(log_kappa + dk), v + dv, settings.theta});
    runs.push_back({std::exp(log_kappa - dk), v - dv, settings.theta});
  }
  std::vector<ColumnCapture> captures(runs.size());
  std::vector<ColumnCapture*> to(runs.size());
  for (std::size_t r = 0; r < runs.size(); ++r) {
    captures[r].residuals = true;
    to[r] = &captures[r];
  }
  run_columns(data, fit.grid, runs, pieces, to);
  Sensitivities out;
  const std::size_t count = captures[0].scored.size();
  for (const ColumnCapture& c : captures) {
    if (c.scored.size() != count) return out;
  }
  out.jacobian.resize(static_cast<Eigen::Index>(count), static_cast<Eigen::Index>(parameters));
  for (std::size_t j = 0; j < parameters; ++j) {
    const auto& up = captures[1 + 2 * j].scored;
    const auto& down = captures[2 + 2 * j].scored;
    const double h = j == 0 ? k_step : v_step;
    for (std::size_t e = 0; e < count; ++e) {
      out.jacobian(static_cast<Eigen::Index>(e), static_cast<Eigen::Index>(j)) =
          (up[e].residual - down[e].residual) / (2 * h);
    }
  }
  out.residuals = std::move(captures[0].scored);
  return out;
}

}  // namespace

void add_interval(NumericalFit& fit, const ColumnData& data, const std::vector<RunPiece>& pieces,
                  const FitSettings& settings, double kappa_grid_error,
                  double velocity_grid_error) {
  if (!fit.found) return;
  const auto [residuals, jacobian] = sensitivities(data, fit, pieces, settings);
  if (jacobian.rows() == 0 || residuals.empty()) return;
  // One score row per sample from the first scored to the last, the
  // sensors at one time summed: their residuals are correlated too.
  std::size_t first = residuals.front().sample;
  std::size_t last = first;
  for (const auto& r : residuals) {
    first = std::min(first, r.sample);
    last = std::max(last, r.sample);
  }
  Eigen::MatrixXd scores =
      Eigen::MatrixXd::Zero(static_cast<Eigen::Index>(last - first + 1), jacobian.cols());
  std::vector<bool> scored(last - first + 1, false);
  for (std::size_t e = 0; e < residuals.size(); ++e) {
    const auto row = static_cast<Eigen::Index>(residuals[e].sample - first);
    scores.row(row) += residuals[e].residual * jacobian.row(static_cast<Eigen::Index>(e));
    scored[residuals[e].sample - first] = true;
  }
  const Eigen::MatrixXd covariance =
      sandwich(jacobian.transpose() * jacobian, long_run_covariance(scores));
  const auto times = static_cast<double>(std::count(scored.begin(), scored.end(), true));
  const double q = interval_quantile(times - static_cast<double>(jacobian.cols()));
  fit.samples = static_cast<std::size_t>(times);
  fit.kappa_se = fit.transport.kappa * std::sqrt(std::max(0.0, covariance(0, 0)));
  if (settings.advection) fit.velocity_se = std::sqrt(std::max(0.0, covariance(1, 1)));
  fit.kappa_half = q * std::sqrt(std::max(0.0, covariance(0, 0)));
  if (settings.advection) fit.velocity_half = q * std::sqrt(std::max(0.0, covariance(1, 1)));
  widen_by_grid(fit, kappa_grid_error, velocity_grid_error);
}

void widen_by_grid(NumericalFit& fit, double kappa_grid_error, double velocity_grid_error) {
  if (std::isnan(fit.kappa_half)) return;
  const double half =
      fit.kappa_half + (std::isfinite(kappa_grid_error) ? std::log1p(kappa_grid_error) : 0.0);
  fit.kappa_range = {fit.transport.kappa * std::exp(-half), fit.transport.kappa * std::exp(half)};
  if (std::isnan(fit.velocity_half)) return;
  const double half_v =
      fit.velocity_half + (std::isfinite(velocity_grid_error) ? velocity_grid_error : 0.0);
  fit.velocity_range = {fit.transport.velocity - half_v, fit.transport.velocity + half_v};
}

std::vector<RunPiece> window_pieces(const ColumnData& data, const Window& window,
                                    const std::map<std::size_t, std::vector<double>>& profiles,
                                    double spin_up_h) {
  std::vector<RunPiece> pieces;
  if (window.first >= window.last) return pieces;
  for (const Segment& segment : data.segments) {
    const std::size_t a = std::max(segment.first, window.first);
    const std::size_t b = std::min(segment.last, window.last - 1);
    if (a >= b) continue;
    const double spun_up = data.times_h[segment.first] + spin_up_h;
    const auto profile = profiles.find(a);
    if (a == segment.first || profile == profiles.end()) {
      pieces.push_back({a, b, nullptr, a == segment.first ? spun_up : data.times_h[a] + spin_up_h});
    } else {
      pieces.push_back({a, b, &profile->second, std::max(spun_up, data.times_h[a])});
    }
  }
  return pieces;
}
