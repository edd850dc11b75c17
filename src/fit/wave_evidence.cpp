#include "fit/wave_evidence.hpp"

#include <Eigen/Dense>

#include <array>
#include <cmath>
#include <functional>

#include "fit/formulas.hpp"
#include "fit/long_run.hpp"
#include "model/waves.hpp"

namespace {

constexpr double no_value = std::numeric_limits<double>::quiet_NaN();
// A quantity is resolved when it is at least this many standard errors.
constexpr double resolved_errors = 3;

std::size_t present(std::span<const double> values) {
  std::size_t count = 0;
  for (const double v : values) count += std::isnan(v) ? 0 : 1;
  return count;
}

// The scores and the inverse normal matrix of the cosine and sine, the mean
// and trend taken out (Frisch–Waugh: their coefficients are the full
// regression's, and so is their covariance).
void add_scores(WaveEvidence& out, std::span<const double> times_h, std::span<const double> values,
                double omega, double origin_h, double middle_h) {
  // Missing values get no row, so row runs apart from i and the matrices hold exactly as many rows
  // as there are values.
  const auto n = static_cast<Eigen::Index>(present(values));
  Eigen::MatrixXd z(n, 2);
  Eigen::MatrixXd x(n, 2);
  Eigen::VectorXd y(n);
  Eigen::Index row = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i])) continue;
    const double angle = omega * (times_h[i] - origin_h);
    z.row(row) << 1.0, times_h[i] - middle_h;
    x.row(row) << std::cos(angle), std::sin(angle);
    y(row) = values[i];
    ++row;
  }
  // One factorisation of the mean and trend columns serves twice, for the regressors and for the
  // values; both must lose the same part for the coefficients to match the full regression's.
  const auto trend = z.colPivHouseholderQr();
  const Eigen::MatrixXd wave = x - z * trend.solve(x);
  const Eigen::VectorXd rest = y - z * trend.solve(y);
  const Eigen::Matrix2d normal = wave.transpose() * wave;
  const Eigen::Vector2d coefficients = normal.ldlt().solve(wave.transpose() * rest);
  const Eigen::VectorXd residual = rest - wave * coefficients;
  const Eigen::Matrix2d inverse = normal.inverse();
  out.inverse[0] = inverse(0, 0);
  out.inverse[1] = inverse(0, 1);
  out.inverse[2] = inverse(1, 1);
  // Full length, with zeros at the gaps: index i stays the time index, so two sensors with
  // different gaps still line up row by row.
  out.score_cos.assign(values.size(), 0.0);
  out.score_sin.assign(values.size(), 0.0);
  row = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i])) continue;
    out.score_cos[i] = wave(row, 0) * residual(row);
    out.score_sin[i] = wave(row, 1) * residual(row);
    ++row;
  }
}

Eigen::Matrix2d inverse_of(const WaveEvidence& w) {
  Eigen::Matrix2d m;
  m << w.inverse[0], w.inverse[1], w.inverse[1], w.inverse[2];
  return m;
}

// The covariance of (a₁, b₁, a₂, …), the cosine and sine coefficients of
// each wave, from their scores over the same samples.
Eigen::MatrixXd wave_covariance(const std::vector<const WaveEvidence*>& waves) {
  // Each wave must carry as many scores as the first, because the maps below read n numbers from
  // every one of them.
  const auto n = static_cast<Eigen::Index>(waves.front()->score_cos.size());
  const auto p = static_cast<Eigen::Index>(2 * waves.size());
  Eigen::MatrixXd scores(n, p);
  Eigen::MatrixXd bread_inverse = Eigen::MatrixXd::Zero(p, p);
  for (std::size_t w = 0; w < waves.size(); ++w) {
    const auto c = static_cast<Eigen::Index>(2 * w);
    scores.col(c) = Eigen::Map<const Eigen::VectorXd>(waves[w]->score_cos.data(), n);
    scores.col(c + 1) = Eigen::Map<const Eigen::VectorXd>(waves[w]->score_sin.data(), n);
    // Each sensor has its own regression, so this matrix is block diagonal; what links two sensors
    // enters solely through the covariance of the scores.
    bread_inverse.block(c, c, 2, 2) = inverse_of(*waves[w]);
  }
  return bread_inverse * long_run_covariance(scores) * bread_inverse;
}

using Coefficients = std::array<double, 4>;  // a₁, b₁, a₂, b₂
using Quantity = std::function<double(const Coefficients&)>;

// The standard error of f at c by the delta method, its gradient by
// central differences.
double delta_se(const Quantity& f, const Coefficients& c, const Eigen::Matrix4d& covariance) {
  // The step follows the larger amplitude: 5 °C and 0.5 °C give h = 5e-6 for all four
  // coefficients. The tiny floor keeps h off zero when both amplitudes are zero.
  const double scale = std::max({std::hypot(c[0], c[1]), std::hypot(c[2], c[3]), 1e-300});
  Eigen::Vector4d gradient;
  for (std::size_t j = 0; j < 4; ++j) {
    const double h = 1e-6 * scale;
    Coefficients up = c;
    Coefficients down = c;
    up[j] += h;
    down[j] -= h;
    gradient(static_cast<Eigen::Index>(j)) = (f(up) - f(down)) / (2 * h);
  }
  const double variance = gradient.dot(covariance * gradient);
  // A NaN from f on either side runs through the gradient to here and fails the comparison, as
  // does a variance rounded below zero.
  return variance >= 0 ? std::sqrt(variance) : no_value;
}

double amplitude_at(const Coefficients& c, std::size_t w) {
  return std::hypot(c[2 * w], c[2 * w + 1]);
}

// atan2(b, a) undoes a = A cos φ, b = A sin φ, the form in which pair_estimates builds the
// coefficients.
double delay_of(const Coefficients& c) {
  return phase_delay(std::atan2(c[1], c[0]), std::atan2(c[3], c[2]));
}

// κ's interval on the log scale (κ is positive), v's on its own.
Interval log_interval(double value, double se, double q) {
  if (!(value > 0) || !std::isfinite(se)) return {};
  // By the delta method this is the standard error of ln κ: κ = 20, se = 2 and q = 2 give 0.1,
  // hence about 16.4 … 24.4.
  const double relative = se / value;
  return {value * std::exp(-q * relative), value * std::exp(q * relative)};
}

// Symmetric and free to cross zero: 0.1 with se = 0.2 and q = 2 gives −0.3 … 0.5.
Interval linear_interval(double value, double se, double q) {
  if (!std::isfinite(value) || !std::isfinite(se)) return {};
  return {value - q * se, value + q * se};
}

// low-signal where either sensor's wave is under three of its standard
// errors or under the amplitude floor, or the damping or the lag between
// them is under three of its standard errors.
struct Resolution {
  Flags waves = 0;
  Flags damping = 0;
  Flags lag = 0;
};

Resolution resolution(const WaveEvidence& upper, const WaveEvidence& lower, const Coefficients& c,
                      const Eigen::Matrix4d& covariance) {
  const Flags weak = flag_bit(Flag::low_signal);
  Resolution r;
  const auto faint = [](const WaveEvidence& w) {
    return w.harmonic->amplitude < resolved_errors * w.amplitude_se ||
           w.harmonic->amplitude < amplitude_floor_C;
  };
  if (faint(upper) || faint(lower)) r.waves = weak;
  const Quantity damping = [](const Coefficients& p) {
    return std::log(amplitude_at(p, 0) / amplitude_at(p, 1));
  };
  const Quantity delay = [](const Coefficients& p) { return delay_of(p); };
  // Written so that a NaN standard error leaves the quantity unresolved.
  if (!(damping(c) > resolved_errors * delta_se(damping, c, covariance))) r.damping = weak;
  if (!(delay(c) > resolved_errors * delta_se(delay, c, covariance))) r.lag = weak;
  return r;
}

}  // namespace

WaveEvidence wave_evidence(std::span<const double> times_h, std::span<const double> values,
                           double period_h, double origin_h, double middle_h,
                           std::size_t min_samples) {
  WaveEvidence out;
  out.harmonic = fit_harmonic(times_h, values, period_h, origin_h, middle_h, min_samples);
  if (!out.harmonic) {
    const std::size_t count = present(values);
    // Four coefficients are fitted (mean, trend, cosine, sine), so fewer than 4 values count as a
    // short window whatever min_samples says; with enough values the failure is put down to the
    // signal.
    out.missing =
        flag_bit(count < min_samples || count < 4 ? Flag::short_window : Flag::low_signal);
    return out;
  }
  add_scores(out, times_h, values, angular_frequency(period_h), origin_h, middle_h);
  const Eigen::Matrix2d covariance = wave_covariance({&out}).topLeftCorner(2, 2);
  const double a = out.harmonic->amplitude * std::cos(out.harmonic->phase);
  const double b = out.harmonic->amplitude * std::sin(out.harmonic->phase);
  // The derivative of √(a² + b²): for a = 3, b = 4 it is (0.6, 0.8), so noise along the wave's own
  // phase counts and noise across it does not.
  const Eigen::Vector2d gradient(a / out.harmonic->amplitude, b / out.harmonic->amplitude);
  out.amplitude_se = std::sqrt(std::max(0.0, gradient.dot(covariance * gradient)));
  return out;
}

namespace {

// What each formula's estimate of one pair stands on: the two harmonics'
// coefficients, their covariance, Student's quantile and the pair itself.
struct PairEvidence {
  const Harmonic& up;
  const Harmonic& down;
  Coefficients c;
  Eigen::Matrix4d covariance;
  double q;
  double omega;
  double dz;
};

// κ from the amplitudes' ratio, its error by the delta method.
void amplitude_estimate(const PairEvidence& p, FormulaEstimate& e) {
  const auto kappa_of = [&](const Coefficients& x) {
    return amplitude_diffusivity(p.omega, p.dz, amplitude_at(x, 0), amplitude_at(x, 1))
        .value_or(no_value);
  };
  if (const auto kappa = amplitude_diffusivity(p.omega, p.dz, p.up.amplitude, p.down.amplitude)) {
    e.kappa = *kappa;
    e.kappa_se = delta_se(kappa_of, p.c, p.covariance);
    e.kappa_range = log_interval(*kappa, e.kappa_se, p.q);
  }
}

// κ from the lag, its error by the delta method.
void phase_estimate(const PairEvidence& p, FormulaEstimate& e) {
  const auto kappa_of = [&](const Coefficients& x) {
    return phase_diffusivity(p.omega, p.dz, delay_of(x));
  };
  e.kappa = phase_diffusivity(p.omega, p.dz, phase_delay(p.up.phase, p.down.phase));
  e.kappa_se = delta_se(kappa_of, p.c, p.covariance);
  e.kappa_range = log_interval(e.kappa, e.kappa_se, p.q);
}

// κ and v from both at once, each error by the delta method.
void amplitude_phase_estimate(const PairEvidence& p, FormulaEstimate& e) {
  const auto both = [&](const Coefficients& x) {
    return amplitude_phase_transport(p.omega, p.dz, amplitude_at(x, 0), amplitude_at(x, 1),
                                     delay_of(x));
  };
  const auto transport = amplitude_phase_transport(p.omega, p.dz, p.up.amplitude, p.down.amplitude,
                                                   phase_delay(p.up.phase, p.down.phase));
  if (!transport) return;
  const Quantity kappa = [&](const Coefficients& x) {
    return both(x).value_or(Transport{no_value, no_value}).kappa;
  };
  const Quantity velocity = [&](const Coefficients& x) {
    return both(x).value_or(Transport{no_value, no_value}).velocity;
  };
  e.kappa = transport->kappa;
  e.velocity = transport->velocity;
  e.kappa_se = delta_se(kappa, p.c, p.covariance);
  e.velocity_se = delta_se(velocity, p.c, p.covariance);
  e.kappa_range = log_interval(transport->kappa, e.kappa_se, p.q);
  e.velocity_range = linear_interval(transport->velocity, e.velocity_se, p.q);
}

}  // namespace

PairEstimates pair_estimates(const WaveEvidence& upper, const WaveEvidence& lower, double omega,
                             double dz) {
  PairEstimates out;
  const std::array<FormulaEstimate*, 3> all{&out.amplitude, &out.phase, &out.amplitude_phase};
  if (!upper.harmonic || !lower.harmonic) {
    for (FormulaEstimate* e : all) e->flags = upper.missing | lower.missing;
    return out;
  }
  const Harmonic& up = *upper.harmonic;
  const Harmonic& down = *lower.harmonic;
  const std::size_t samples = std::min(up.samples, down.samples);
  const PairEvidence p{
      up,
      down,
      {up.amplitude * std::cos(up.phase), up.amplitude * std::sin(up.phase),
       down.amplitude * std::cos(down.phase), down.amplitude * std::sin(down.phase)},
      wave_covariance({&upper, &lower}),
      interval_quantile(static_cast<double>(samples) - 4.0),
      omega,
      dz};
  for (FormulaEstimate* e : all) e->samples = samples;
  const Resolution resolved = resolution(upper, lower, p.c, p.covariance);
  if (!(up.amplitude > down.amplitude && phase_delay(up.phase, down.phase) > 0)) {
    // Not the wave travelling down from the surface: no formula applies.
    for (FormulaEstimate* e : all) e->flags = flag_bit(Flag::not_downward) | resolved.waves;
    return out;
  }
  amplitude_estimate(p, out.amplitude);
  out.amplitude.flags = resolved.waves | resolved.damping;
  phase_estimate(p, out.phase);
  out.phase.flags = resolved.waves | resolved.lag;
  amplitude_phase_estimate(p, out.amplitude_phase);
  out.amplitude_phase.flags = resolved.waves | resolved.damping | resolved.lag;
  return out;
}
