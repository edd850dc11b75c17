#include "synthetic/synthetic_record.hpp"

#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include <date/date.h>
#include <fmt/format.h>

#include "model/waves.hpp"

namespace {

constexpr double two_pi = 2 * std::numbers::pi;
// Weather is made of this many slow harmonics, of periods in this range.
constexpr int weather_harmonics = 6;
constexpr double slowest_h = 12 * 24;
constexpr double fastest_h = 2 * 24;

// How a harmonic of frequency f (1/h) fades (a, 1/cm) and lags (b, rad/cm)
// in the soil; written for v = 0 in its real form.
struct Travel {
  double a = 0;
  double b = 0;
};

Travel travel(double kappa, double velocity, double f) {
  if (velocity == 0) {
    const double k = std::sqrt(f / (2 * kappa));
    return {k, k};
  }
  const std::complex<double> k =
      (std::sqrt(std::complex<double>(velocity * velocity, 4 * f * kappa)) - velocity) /
      (2 * kappa);
  return {k.real(), k.imag()};
}

// One surface harmonic: amplitude·cos(f·t + phase).
struct SurfaceHarmonic {
  double f = 0;
  double amplitude = 0;
  double phase = 0;
};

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
        const Travel down = travel(r.kappa, r.velocity, h.f);
        value += h.amplitude * std::exp(-down.a * z) * std::cos(h.f * t + h.phase - down.b * z);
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

namespace {

// "YYYYMMDD HHMM" of hours since 1970-01-01 00:00.
std::string uscrn_time(double hours) {
  const auto whole = static_cast<long long>(std::llround(hours));
  const date::sys_days day{date::days{whole / 24}};
  const date::year_month_day ymd{day};
  return fmt::format("{:04d}{:02d}{:02d} {:02d}00", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                     whole % 24);
}

// The value of the sensor at depth_cm at sample i, -9999 where none is.
std::string soil_cell(const Record& record, double depth_cm, std::size_t i) {
  for (const Sensor& sensor : record.sensors) {
    if (sensor.depth_cm == depth_cm && std::isfinite(sensor.values[i])) {
      return fmt::format("{:.2f}", sensor.values[i]);
    }
  }
  return "-9999.0";
}

}  // namespace

std::string uscrn_text(const FieldPeriod& period, const UscrnStation& station) {
  const Record& record = period.record;
  const double start_h =
      static_cast<double>(date::sys_days{date::year{station.year} / date::month{station.month} /
                                         date::day{station.day}}
                              .time_since_epoch()
                              .count()) *
      24;
  std::string text;
  for (std::size_t i = 0; i < record.size(); ++i) {
    // The hour a line closes, in local standard time and (six hours on) UTC.
    const double lst = start_h + record.times_h[i];
    text += fmt::format("{} {} {} 2.622 {:.2f} {:.2f}", station.wbanno, uscrn_time(lst + 6),
                        uscrn_time(lst), station.longitude_deg, station.latitude_deg);
    // Fields 9 to 33: air, rain, sun, surface, humidity and soil moisture, all missing.
    for (int field = 9; field <= 33; ++field) text += field == 9 ? " -9999.0" : " -99.000";
    for (const double depth : {5.0, 10.0, 20.0, 50.0, 100.0}) {
      text += " " + soil_cell(record, depth, i);
    }
    text += '\n';
  }
  return text;
}

std::vector<NetworkStation> synthetic_network(std::size_t count, double days) {
  std::vector<NetworkStation> stations;
  for (std::size_t k = 0; k < count; ++k) {
    NetworkStation s;
    const auto step = static_cast<double>(k);
    s.station.wbanno = 90001 + static_cast<int>(k);
    s.station.longitude_deg = -120 + 9 * static_cast<double>(k % 6);
    s.station.latitude_deg = 32 + 5 * static_cast<double>((k / 6) % 4);
    s.recipe.kappa = 3 + 0.5 * static_cast<double>(k % 12);
    s.recipe.depths_cm = {5, 10, 20, 50, 100};
    s.recipe.days = days;
    s.recipe.amplitude_C = 8 + step / 4;
    s.recipe.swing_change = 0.2;
    s.recipe.white_C = 0.03;
    s.recipe.seed = 1 + static_cast<unsigned>(k);
    stations.push_back(s);
  }
  return stations;
}
