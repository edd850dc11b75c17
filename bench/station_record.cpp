#include "station_record.hpp"

#include <date/date.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <random>
#include <string>

namespace {

constexpr double two_pi = 2 * std::numbers::pi;
constexpr double year_h = 8766;
constexpr double day_h = 24;
constexpr double mean_C = 12;
constexpr double yearly_C = 8;     // the yearly wave's amplitude at the surface
constexpr double daily_C = 6;      // the daily wave's mean amplitude
constexpr double weather_C = 2.5;  // spells of days: their standard deviation
constexpr int spells = 40;         // sinusoids making the spells, periods 2–30 days

// One sinusoid of the surface: A·cos(ω·t − φ).
struct Component {
  double omega = 0;
  double amplitude = 0;
  double phase = 0;
};

// The component at depth z (cm): the periodic state of κ and v, damped
// and delayed by exp(−k·z) with κ·k² + v·k = iω.
Component at_depth(const Component& c, double kappa, double velocity, double z) {
  if (c.omega == 0) return c;
  const std::complex<double> k =
      (std::sqrt(std::complex<double>(velocity * velocity, 4 * c.omega * kappa)) - velocity) /
      (2 * kappa);
  return {c.omega, c.amplitude * std::exp(-k.real() * z), c.phase + k.imag() * z};
}

// Adds A·cos(ω₀t − φ₀)·(1 + Σ m·cos(ωₘt − φₘ)) as its sidebands: a wave
// whose size is modulated.
void add_modulated(std::vector<Component>& out, const Component& carrier,
                   const std::vector<Component>& modulation) {
  out.push_back(carrier);
  for (const Component& m : modulation) {
    const double a = carrier.amplitude * m.amplitude / 2;
    out.push_back({carrier.omega + m.omega, a, carrier.phase + m.phase});
    out.push_back({carrier.omega - m.omega, a, carrier.phase - m.phase});
  }
}

std::vector<Component> surface(std::mt19937& random) {
  std::uniform_real_distribution<double> phase(0, two_pi);
  std::vector<Component> weather;
  // Spells: a red spectrum, the longer the stronger, scaled to weather_C.
  double power = 0;
  for (int j = 0; j < spells; ++j) {
    const double period_h = day_h * (2 + 28.0 * j / (spells - 1));
    weather.push_back({two_pi / period_h, std::sqrt(period_h), phase(random)});
    power += period_h / 2;
  }
  for (Component& c : weather) c.amplitude *= weather_C / std::sqrt(power);
  // 2016-06-01 is a week before midsummer's warmest soil: coldest in January.
  std::vector<Component> out{{0, mean_C, 0}, {two_pi / year_h, yearly_C, two_pi * 50 / 365.25}};
  out.insert(out.end(), weather.begin(), weather.end());
  // The daily wave: larger in summer and under clear skies (warm spells),
  // peaking at 14 h, with a second harmonic for its flat nights.
  std::vector<Component> sky{{two_pi / year_h, 0.35, two_pi * 50 / 365.25}};
  for (const Component& c : weather) sky.push_back({c.omega, 0.8 * c.amplitude / daily_C, c.phase});
  add_modulated(out, {two_pi / day_h, daily_C, two_pi * 14 / day_h}, sky);
  add_modulated(out, {2 * two_pi / day_h, 0.2 * daily_C, two_pi * 2 * 14 / day_h}, sky);
  return out;
}

// "2016-06-01 00:00" and on, hour by hour.
std::string hour_text(int hour) {
  using namespace date::literals;
  const date::year_month_day day{date::sys_days{2016_y / date::June / 1} + date::days{hour / 24}};
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:00", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()), hour % 24);
  return text;
}

}  // namespace

void write_station_record(std::ostream& out, const StationRecordSettings& s) {
  std::mt19937 random(s.seed);
  const std::vector<Component> components = surface(random);
  std::vector<std::vector<Component>> sensors;
  for (const double z : s.depths_cm) {
    sensors.emplace_back();
    for (const Component& c : components) {
      sensors.back().push_back(at_depth(c, s.kappa, s.velocity, z));
    }
  }
  std::normal_distribution<double> noise(0.0, s.noise_C);
  out << "station,time";
  for (const double z : s.depths_cm) out << ",T" << z << "cm";
  out << '\n';
  char cell[32];
  for (int hour = 0; hour < 24 * s.days; ++hour) {
    out << "station," << hour_text(hour);
    for (const auto& sensor : sensors) {
      double T = 0;
      for (const Component& c : sensor) T += c.amplitude * std::cos(c.omega * hour - c.phase);
      std::snprintf(cell, sizeof cell, ",%.2f", T + noise(random));
      out << cell;
    }
    out << '\n';
  }
}
