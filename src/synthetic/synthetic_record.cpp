#include "synthetic/synthetic_record.hpp"

#include <cmath>
#include <numbers>
#include <random>

#include "model/waves.hpp"
#include "synthetic/exact_wave.hpp"

namespace {

constexpr double two_pi = 2 * std::numbers::pi;
// Weather is made of this many slow harmonics, of periods in this range.
constexpr int weather_harmonics = 6;
constexpr double slowest_h = 12 * 24;
constexpr double fastest_h = 2 * 24;

// The weather's harmonics: the daily wave's sidebands that make its swing
// change, and the slow swings of the mean.
std::vector<SurfaceHarmonic> weather(const RecordRecipe& r, std::mt19937& random) {
  std::vector<SurfaceHarmonic> out;
  std::uniform_real_distribution<double> period(fastest_h, slowest_h);
  std::uniform_real_distribution<double> angle(0, two_pi);
  const double share = std::sqrt(2.0 / weather_harmonics);
  const double omega = angular_frequency(r.period_h);
  const double daily_phase = -omega * r.peak_h;
  for (int j = 0; j < weather_harmonics && r.swing_change > 0; ++j) {
    const double slow = angular_frequency(period(random));
    const double psi = angle(random);
    const double half = r.amplitude_C * r.swing_change * share / 2;
    out.push_back({omega + slow, half, daily_phase + psi});
    out.push_back({omega - slow, half, daily_phase - psi});
  }
  for (int j = 0; j < weather_harmonics && r.mean_change_C > 0; ++j) {
    const double slow = angular_frequency(period(random));
    out.push_back({slow, r.mean_change_C * share, angle(random)});
  }
  return out;
}

// Each sensor's own slow errors: its drift rate and its AR(1) noise.
struct SensorErrors {
  double drift_C_per_h = 0;
  double ar = 0;
};

}  // namespace

FieldPeriod synthetic_record(const RecordRecipe& r) {
  const double omega = angular_frequency(r.period_h);
  std::mt19937 random(r.seed);
  std::mt19937 slow_random(r.seed ^ 0x9e3779b9u);
  // A normal distribution needs a positive deviation; unused when white_C is 0.
  std::normal_distribution<double> white(0.0, r.white_C > 0 ? r.white_C : 1.0);
  std::normal_distribution<double> normal(0.0, 1.0);
  const std::vector<SurfaceHarmonic> surface = weather(r, slow_random);
  FieldPeriod period;
  const auto samples = static_cast<std::size_t>(std::llround(r.days * 24 / r.interval_h));
  for (std::size_t i = 0; i < samples; ++i) {
    period.record.times_h.push_back(static_cast<double>(i) * r.interval_h);
  }
  std::vector<SensorErrors> errors;
  for (const double z : r.depths_cm) {
    period.record.sensors.push_back({"T", z, {}});
    errors.push_back({normal(slow_random) * r.drift_C_per_day / 24, normal(slow_random) * r.ar_C});
  }
  const Travel daily = travel(r.kappa, r.velocity, omega);
  const double innovation = r.ar_C * std::sqrt(1 - r.ar_rho * r.ar_rho);
  for (const double t : period.record.times_h) {
    const double warming = r.warming_C_per_day * t / 24.0;
    for (std::size_t s = 0; s < r.depths_cm.size(); ++s) {
      const double z = r.depths_cm[s];
      const double wave =
          r.amplitude_C * std::exp(-daily.a * z) * std::cos(omega * (t - r.peak_h) - daily.b * z);
      double value = r.mean_C + warming + wave;
      for (const SurfaceHarmonic& h : surface) {
        value += harmonic_at(h, travel(r.kappa, r.velocity, h.f), z, t);
      }
      if (r.drift_C_per_day > 0) value += errors[s].drift_C_per_h * t;
      if (r.ar_C > 0) {
        value += errors[s].ar;
        errors[s].ar = r.ar_rho * errors[s].ar + innovation * normal(slow_random);
      }
      if (r.white_C > 0) value += white(random);
      period.record.sensors[s].values.push_back(value);
    }
  }
  period.bottom = r.depths_cm.size() - 1;
  return period;
}
