#include "model/periodic_state.hpp"

#include <Eigen/Dense>

#include <cmath>

#include "model/waves.hpp"

namespace {

using cplx = std::complex<double>;

bool is_deep(const LayeredColumn& c) {
  return c.bottom == BottomKind::given;
}

double kappa_of(const SoilLayer& layer) {
  return thermal_diffusivity(layer.conductivity, layer.capacity);
}

// The lower face a layer's growing exponential is measured from.
double base_of(const LayeredColumn& c, std::size_t j) {
  if (j + 1 < c.layers.size()) {
    return c.layers[j + 1].top_cm;
  }
  return is_deep(c) ? c.layers[j].top_cm : c.bottom_cm;
}

cplx decaying(const WaveState& w, const LayeredColumn& c, std::size_t j, double z) {
  return std::exp(-w.gamma[j] * (z - c.layers[j].top_cm));
}

cplx growing(const WaveState& w, const LayeredColumn& c, std::size_t j, double z) {
  return std::exp(w.gamma[j] * (z - base_of(c, j)));
}

// The layer's wave at z, or its derivative (derivative = true). A deep soil's
// growing part is zero and is left out: its exponential, measured from the
// layer's top, would overflow far down.
cplx layer_wave(const WaveState& w, const LayeredColumn& c, std::size_t j, double z,
                bool derivative) {
  const cplx down = w.a[j] * decaying(w, c, j, z);
  const cplx up = w.b[j] == 0.0 ? cplx(0.0) : w.b[j] * growing(w, c, j, z);
  return derivative ? w.gamma[j] * (up - down) : down + up;
}

// The rows that match temperature and flux on the face below layer j.
void match_face(Eigen::MatrixXcd& m, Eigen::Index row, const WaveState& w, const LayeredColumn& c,
                std::size_t j) {
  const double h = c.layers[j + 1].top_cm;
  const auto col = static_cast<Eigen::Index>(2 * j);
  const cplx ea = decaying(w, c, j, h);
  const cplx eb_below = growing(w, c, j + 1, h);
  const cplx flux_above = c.layers[j].conductivity * w.gamma[j];
  const cplx flux_below = c.layers[j + 1].conductivity * w.gamma[j + 1];
  m(row, col) = ea;
  m(row, col + 1) = 1.0;
  m(row, col + 2) = -1.0;
  m(row, col + 3) = -eb_below;
  m(row + 1, col) = -flux_above * ea;
  m(row + 1, col + 1) = flux_above;
  m(row + 1, col + 2) = flux_below;
  m(row + 1, col + 3) = -flux_below * eb_below;
}

// The last row: what the wave does at the bottom.
void bottom_row(Eigen::MatrixXcd& m, Eigen::Index row, const WaveState& w, const LayeredColumn& c) {
  const std::size_t j = c.layers.size() - 1;
  const auto col = static_cast<Eigen::Index>(2 * j);
  if (is_deep(c)) {
    m(row, col + 1) = 1.0;  // nothing comes back up from below
    return;
  }
  const cplx ea = decaying(w, c, j, c.bottom_cm);
  const double sign = c.bottom == BottomKind::no_flux ? -1.0 : 1.0;
  m(row, col) = sign * ea;
  m(row, col + 1) = 1.0;
}

// One wave of angular frequency omega whose surface value is Re[S·e^(iωt)].
WaveState solve_wave(const LayeredColumn& c, double omega, cplx surface) {
  WaveState w;
  w.omega = omega;
  const std::size_t layers = c.layers.size();
  for (const SoilLayer& layer : c.layers) {
    w.gamma.push_back(std::sqrt(cplx(0.0, omega / kappa_of(layer))));
  }
  const auto n = static_cast<Eigen::Index>(2 * layers);
  Eigen::MatrixXcd m = Eigen::MatrixXcd::Zero(n, n);
  Eigen::VectorXcd rhs = Eigen::VectorXcd::Zero(n);
  m(0, 0) = 1.0;
  m(0, 1) = growing(w, c, 0, 0.0);
  rhs(0) = surface;
  for (std::size_t j = 0; j + 1 < layers; ++j) {
    match_face(m, static_cast<Eigen::Index>(1 + 2 * j), w, c, j);
  }
  bottom_row(m, n - 1, w, c);
  const Eigen::VectorXcd x = m.partialPivLu().solve(rhs);
  for (std::size_t j = 0; j < layers; ++j) {
    w.a.push_back(x(static_cast<Eigen::Index>(2 * j)));
    w.b.push_back(x(static_cast<Eigen::Index>(2 * j + 1)));
  }
  return w;
}

// The mean part's flux: zero unless the bottom face is held.
double mean_flux(const LayeredColumn& c, double mean_C) {
  if (c.bottom != BottomKind::fixed) {
    return 0.0;
  }
  double resistance = 0;  // ∫ dz/λ over the column
  for (std::size_t j = 0; j < c.layers.size(); ++j) {
    const double base = j + 1 < c.layers.size() ? c.layers[j + 1].top_cm : c.bottom_cm;
    resistance += (base - c.layers[j].top_cm) / c.layers[j].conductivity;
  }
  return (c.bottom_C - mean_C) / resistance;
}

double mean_temperature(const PeriodicState& s, double z) {
  if (s.mean_flux == 0.0) {
    return s.surface.mean_C;
  }
  // ∫ dz/λ from the surface down to z: the first soil goes on above the
  // surface, the deepest below the bottom.
  const auto& layers = s.column.layers;
  if (z <= 0) {
    return s.surface.mean_C + s.mean_flux * z / layers.front().conductivity;
  }
  double resistance = 0;
  for (std::size_t j = 0; j < layers.size() && layers[j].top_cm < z; ++j) {
    const double base = j + 1 < layers.size() ? std::min(z, layers[j + 1].top_cm) : z;
    resistance += (base - layers[j].top_cm) / layers[j].conductivity;
  }
  return s.surface.mean_C + s.mean_flux * resistance;
}

// One deep uniform soil: the deep soil's wave, plus the yearly one.
double uniform_deep_temperature(const PeriodicState& s, double z, double time) {
  const SoilLayer& soil = s.column.layers.front();
  const double kappa = kappa_of(soil);
  const Surface& surface = s.surface;
  double value = deep_wave_temperature(surface.mean_C, surface.swing_C, surface.omega,
                                       damping_depth(kappa, surface.omega), z, time);
  if (surface.annual_swing_C != 0.0) {
    const double w = angular_frequency(hours_per_year);
    const double zda = damping_depth(kappa, w);
    value += wave_amplitude(surface.annual_swing_C, z, zda) *
             std::cos(w * (time - surface.annual_peak_h) - z / zda);
  }
  return value;
}

}  // namespace

PeriodicState periodic_state(const LayeredColumn& column, const Surface& surface) {
  PeriodicState s;
  s.column = column;
  s.surface = surface;
  // swing·sin(ωt) = Re[−i·swing·e^(iωt)].
  s.waves.push_back(solve_wave(column, surface.omega, cplx(0.0, -surface.swing_C)));
  if (surface.annual_swing_C != 0.0) {
    const double w = angular_frequency(hours_per_year);
    s.waves.push_back(solve_wave(
        column, w, surface.annual_swing_C * std::exp(cplx(0.0, -w * surface.annual_peak_h))));
  }
  s.mean_flux = mean_flux(column, surface.mean_C);
  return s;
}

std::size_t layer_at(const LayeredColumn& column, double z) {
  std::size_t j = 0;
  while (j + 1 < column.layers.size() && column.layers[j + 1].top_cm <= z) {
    ++j;
  }
  return j;
}

double periodic_temperature(const PeriodicState& s, double z, double time) {
  if (s.column.layers.size() == 1 && is_deep(s.column)) {
    return uniform_deep_temperature(s, z, time);
  }
  const std::size_t j = layer_at(s.column, z);
  double value = mean_temperature(s, z);
  for (const WaveState& w : s.waves) {
    value += std::real(layer_wave(w, s.column, j, z, false) * std::exp(cplx(0.0, w.omega * time)));
  }
  return value;
}

double periodic_flux(const PeriodicState& s, double z, double time, std::size_t j) {
  double flux = s.mean_flux;
  const double lambda = s.column.layers[j].conductivity;
  for (const WaveState& w : s.waves) {
    flux += lambda *
            std::real(layer_wave(w, s.column, j, z, true) * std::exp(cplx(0.0, w.omega * time)));
  }
  return flux;
}
