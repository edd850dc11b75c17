#include "synthetic/station_record.hpp"

#include <cmath>
#include <numbers>
#include <random>

#include "synthetic/exact_wave.hpp"

namespace {

constexpr double two_pi = 2 * std::numbers::pi;
constexpr double year_h = 8766;
constexpr double day_h = 24;
constexpr double mean_C = 12;
constexpr double yearly_C = 8;     // the yearly wave's amplitude at the surface
constexpr double daily_C = 6;      // the daily wave's mean amplitude
constexpr double weather_C = 2.5;  // spells of days: their standard deviation
constexpr int spells = 40;         // harmonics making the spells, periods 2–30 days
// 1 June is a week before midsummer's warmest soil: coldest in January.
constexpr double season_phase = -two_pi * 50 / 365.25;
// The daily wave peaks at 14 h.
constexpr double daily_phase = -two_pi * 14 / day_h;

// Adds A·cos(f₀t + φ₀)·(1 + Σ m·cos(fₘt + φₘ)) as its sidebands: a wave
// whose size is modulated.
void add_modulated(std::vector<SurfaceHarmonic>& out, const SurfaceHarmonic& carrier,
                   const std::vector<SurfaceHarmonic>& modulation) {
  out.push_back(carrier);
  for (const SurfaceHarmonic& m : modulation) {
    const double a = carrier.amplitude * m.amplitude / 2;
    out.push_back({carrier.f + m.f, a, carrier.phase + m.phase});
    out.push_back({carrier.f - m.f, a, carrier.phase - m.phase});
  }
}

std::vector<SurfaceHarmonic> surface(std::mt19937& random) {
  std::uniform_real_distribution<double> phase(0, two_pi);
  std::vector<SurfaceHarmonic> weather;
  // Spells: a red spectrum, the longer the stronger, scaled to weather_C.
  double power = 0;
  for (int j = 0; j < spells; ++j) {
    const double period_h = day_h * (2 + 28.0 * j / (spells - 1));
    weather.push_back({two_pi / period_h, std::sqrt(period_h), -phase(random)});
    power += period_h / 2;
  }
  for (SurfaceHarmonic& h : weather) h.amplitude *= weather_C / std::sqrt(power);
  std::vector<SurfaceHarmonic> out{{0, mean_C, 0}, {two_pi / year_h, yearly_C, season_phase}};
  out.insert(out.end(), weather.begin(), weather.end());
  // The daily wave: larger in summer and under clear skies (warm spells).
  std::vector<SurfaceHarmonic> sky{{two_pi / year_h, 0.35, season_phase}};
  for (const SurfaceHarmonic& h : weather)
    sky.push_back({h.f, 0.8 * h.amplitude / daily_C, h.phase});
  add_modulated(out, {two_pi / day_h, daily_C, daily_phase}, sky);
  add_modulated(out, {2 * two_pi / day_h, 0.2 * daily_C, 2 * daily_phase}, sky);
  return out;
}

}  // namespace

FieldPeriod station_record(const StationRecipe& r) {
  std::mt19937 random(r.seed);
  const std::vector<SurfaceHarmonic> components = surface(random);
  FieldPeriod period;
  std::vector<std::vector<Travel>> down;
  for (const double z : r.depths_cm) {
    period.record.sensors.push_back({"T", z, {}});
    down.emplace_back();
    for (const SurfaceHarmonic& h : components) {
      down.back().push_back(travel(r.kappa, r.velocity, h.f));
    }
  }
  std::normal_distribution<double> noise(0.0, r.noise_C);
  for (int hour = 0; hour < 24 * r.days; ++hour) {
    const auto t = static_cast<double>(hour);
    period.record.times_h.push_back(t);
    for (std::size_t s = 0; s < r.depths_cm.size(); ++s) {
      double T = 0;
      for (std::size_t c = 0; c < components.size(); ++c) {
        T += harmonic_at(components[c], down[s][c], r.depths_cm[s], t);
      }
      period.record.sensors[s].values.push_back(T + noise(random));
    }
  }
  period.bottom = r.depths_cm.size() - 1;
  return period;
}
