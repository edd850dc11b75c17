#include "model/enthalpy_step.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/grid.hpp"

WaterColumn uniform_water_column(int N, double spacing, double capacity, double conductivity,
                                 const Water& water) {
  return {N, spacing,
          std::vector<PhaseCell>(static_cast<std::size_t>(N) + 2,
                                 phase_cell(capacity, conductivity, water))};
}

WaterColumn layered_water_cells(const LayeredColumn& column, int N, double spacing) {
  WaterColumn cells{N, spacing, {}};
  cells.cells.reserve(static_cast<std::size_t>(N) + 2);
  for (int i = 0; i <= N + 1; ++i) {
    const SoilLayer& soil = column.layers[layer_at(column, node_depth(i, spacing))];
    cells.cells.push_back(phase_cell(soil.capacity, soil.conductivity, soil.water));
  }
  return cells;
}

std::vector<double> column_enthalpy(const WaterColumn& column, const double* T) {
  std::vector<double> H(column.cells.size());
  for (std::size_t i = 0; i < H.size(); ++i) {
    H[i] = enthalpy(column.cells[i], T[i]);
  }
  return H;
}

void EnthalpyWorkspace::resize(int N) {
  const auto size = static_cast<std::size_t>(std::max(N, 0)) + 2;
  for (std::vector<double>* v :
       {&G, &b, &D, &d, &g, &psi, &q_old, &now.H, &now.T, &now.F, &trial.H, &trial.T, &trial.F}) {
    v->resize(size);
  }
}

int KeptElimination::deepest_change(TridiagonalRows r, int N) const {
  if (N != N_) return N;
  for (int i = N; i >= 1; --i) {
    if (r.b[i] != b_[i] || (i > 1 && r.a[i] != a_[i]) || (i < N && r.c[i] != c_[i])) return i;
  }
  return 0;
}

void KeptElimination::solve(TridiagonalRows r, double* x, int N) {
  const int changed = deepest_change(r, N);
  if (N != N_) {
    N_ = N;
    for (std::vector<double>* v : {&a_, &b_, &c_, &m_, &r_})
      v->resize(static_cast<std::size_t>(N) + 2);
  }
  // Row i's elimination needs rows i … N: the rows from the deepest change up.
  std::copy(r.a + 1, r.a + changed + 1, a_.begin() + 1);
  std::copy(r.b + 1, r.b + changed + 1, b_.begin() + 1);
  std::copy(r.c + 1, r.c + changed + 1, c_.begin() + 1);
  for (int i = changed; i >= 1; --i) {
    if (i == N) {
      r_[N] = 1 / b_[N];
    } else {
      m_[i] = c_[i] * r_[i + 1];
      r_[i] = 1 / (b_[i] - m_[i] * a_[i + 1]);
    }
  }
  double* d = r.d;
  for (int i = N - 1; i >= 1; --i) {
    d[i] -= m_[i] * d[i + 1];
  }
  x[1] = d[1] * r_[1];
  for (int i = 2; i <= N; ++i) {
    x[i] = (d[i] - a_[i] * x[i - 1]) * r_[i];
  }
}

namespace {

constexpr int max_iterations = 200;
// Armijo's constant: the step must win this part of what J's slope promises.
constexpr double armijo = 1e-4;
// A whole step off J's quadratic reach is taken when it cuts the smallest
// residual so far by at least this factor.
constexpr double progress = 0.9;
// Converged when no cell's residual exceeds this many degrees of the
// column's smallest capacity (or the rounding of the largest terms).
constexpr double tolerance_C = 1e-10;

double below(BottomLink link, double last) {
  return link.slope == 0.0 ? link.offset : link.offset + link.slope * last;
}

// Heat gained by node i's cell (J/(cm³·h)) at temperatures T.
double heat_gain(const std::vector<double>& G, const double* T, int i) {
  return G[i - 1] * (T[i - 1] - T[i]) + G[i] * (T[i + 1] - T[i]);
}

// Conductances from each cell's liquid part at the start of the step: the
// nodes' conductivities, joined by their half-cells in series.
void set_conductances(const WaterColumn& col, const double* H, const double* T,
                      std::vector<double>& G) {
  const int N = col.N;
  const auto conductivity = [&](int i) {
    const PhaseCell& cell = col.cells[i];
    const double h = i == 0 || i == N + 1 ? enthalpy(cell, T[i]) : H[i];
    return phase_conductivity(cell, liquid_fraction(cell, h));
  };
  double upper = conductivity(0);
  for (int i = 0; i <= N; ++i) {
    const double lower = conductivity(i + 1);
    G[i] = face_conductance(upper, lower, col.dz);
    upper = lower;
  }
}

// The step's fixed data: boundary values and the old-time part.
struct StepData {
  double top = 0;      // T[0] at the new time
  BottomLink link;     // T[N+1] at the new time
  double k = 0;        // dt·θ
  double top_old = 0;  // the boundary values the old-time part uses
  double bottom_old = 0;
  // Converged when no cell's residual exceeds this (J/cm³): tolerance_C
  // degrees of the smallest capacity, or the rounding of the largest terms
  // a residual sums.
  double tolerance = 0;
};

// b = H_old + dt·(1 − θ)·q(T_old), with the old-time part's boundaries,
// and the step's tolerance.
void old_part(const WaterColumn& col, EnthalpyWorkspace& ws, const double* H, const double* T,
              StepData& s, double dt, double theta) {
  std::vector<double>& old = ws.now.T;
  std::copy(T, T + col.N + 2, old.begin());
  old[0] = s.top_old;
  old[col.N + 1] = s.bottom_old;
  double capacity = std::numeric_limits<double>::infinity(), terms = 0;
  for (int i = 1; i <= col.N; ++i) {
    ws.q_old[i] = heat_gain(ws.G, old.data(), i);
    ws.b[i] = H[i] + dt * (1 - theta) * ws.q_old[i];
    const PhaseCell& cell = col.cells[i];
    capacity = std::min({capacity, cell.frozen_capacity, cell.thawed_capacity});
    terms = std::max(terms, std::fabs(H[i]) + std::fabs(ws.b[i]) +
                                2 * s.k * (ws.G[i - 1] + ws.G[i]) * std::fabs(old[i]));
  }
  s.tolerance = tolerance_C * capacity + 16 * std::numeric_limits<double>::epsilon() * terms;
}

// How far an iterate is from the solution.
struct Residual {
  bool converged = false;  // every cell's residual within the tolerance
  double largest = 0;      // max |F| (J/cm³)
};

// x.T = T(x.H), with the new boundary values.
void temperatures(const WaterColumn& col, const StepData& s, EnthalpyIterate& x) {
  const int N = col.N;
  x.T[0] = s.top;
  for (int i = 1; i <= N; ++i) {
    x.T[i] = temperature_of(col.cells[i], x.H[i]);
  }
  x.T[N + 1] = below(s.link, x.T[N]);
}

// x.F = F(x.H) from x.T.
Residual residual_of(const WaterColumn& col, const EnthalpyWorkspace& ws, const StepData& s,
                     EnthalpyIterate& x) {
  double largest = 0;
  for (int i = 1; i <= col.N; ++i) {
    x.F[i] = x.H[i] - ws.b[i] - s.k * heat_gain(ws.G, x.T.data(), i);
    largest = std::max(largest, std::fabs(x.F[i]));
  }
  return {largest <= s.tolerance, largest};
}

Residual evaluate(const WaterColumn& col, const EnthalpyWorkspace& ws, const StepData& s,
                  EnthalpyIterate& x) {
  temperatures(col, s, x);
  return residual_of(col, ws, s, x);
}

// Newton's direction d: (I + K·D)·d = −F, K·D's columns scaled by dT/dH.
// I + K·D is diagonally dominant by columns, so elimination needs no pivots.
void newton_direction(const WaterColumn& col, EnthalpyWorkspace& ws, const StepData& s) {
  const int N = col.N;
  for (int i = 1; i <= N; ++i) {
    ws.D[i] = temperature_slope(col.cells[i], ws.now.H[i]);
  }
  const TridiagonalRows r = ws.rows.rows(N);
  for (int i = 1; i <= N; ++i) {
    const double right = i == N ? ws.G[N] * (1 - s.link.slope) : ws.G[i];
    r.a[i] = i == 1 ? 0.0 : -s.k * ws.G[i - 1] * ws.D[i - 1];
    r.b[i] = 1 + s.k * (ws.G[i - 1] + right) * ws.D[i];
    r.c[i] = i == N ? 0.0 : -s.k * ws.G[i] * ws.D[i + 1];
    r.d[i] = -ws.now.F[i];
  }
  ws.newton.solve(r, ws.d.data(), N);
}

// g = K⁻¹·F, J's gradient.
void gradient(const WaterColumn& col, EnthalpyWorkspace& ws, const StepData& s) {
  const int N = col.N;
  const TridiagonalRows r = ws.rows.rows(N);
  for (int i = 1; i <= N; ++i) {
    const double right = i == N ? ws.G[N] * (1 - s.link.slope) : ws.G[i];
    r.a[i] = -s.k * ws.G[i - 1];
    r.b[i] = s.k * (ws.G[i - 1] + right);
    r.c[i] = -s.k * ws.G[i];
    r.d[i] = ws.now.F[i];
  }
  ws.conduction.solve(r, ws.g.data(), N);
}

}  // namespace

namespace {

// How far along d (as a part of it) every cell stays on the straight piece
// of its curve it starts on: J is quadratic that far. 0 where a cell starts
// on a curved piece or on the end of its piece that d leaves by.
double straight_reach(const WaterColumn& col, const EnthalpyWorkspace& ws) {
  double reach = 1.0;
  for (int i = 1; i <= col.N && reach > 0; ++i) {
    const PhaseCell& cell = col.cells[i];
    const double h = ws.now.H[i], step = ws.d[i];
    const int piece = phase_piece(cell, h);
    if (!straight_piece(cell, piece)) {
      reach = 0;
    } else if (step > 0 && piece < 2 && !cell.uniform) {
      reach = std::min(reach, ((piece == 0 ? 0.0 : cell.liquidus_H) - h) / step);
    } else if (step < 0 && piece > 0) {
      reach = std::min(reach, (h - (piece == 1 ? 0.0 : cell.liquidus_H)) / -step);
    }
  }
  return std::max(reach, 0.0);
}

// J(H + α·d) − J(H) = Σ [ψ(H + α·d) − ψ(H)] + α·dᵀ(g − T) − ½α²·dᵀ(g + D·d),
// from K⁻¹(H − b) = g − T(H) and K⁻¹·d = −g − D·d (Newton's equation).
double rise_of_J(const WaterColumn& col, const EnthalpyWorkspace& ws, double alpha) {
  double psi = 0, cross = 0, curvature = 0;
  for (int i = 1; i <= col.N; ++i) {
    const double step = ws.d[i];
    psi += enthalpy_potential(col.cells[i], ws.now.H[i] + alpha * step) - ws.psi[i];
    cross += step * (ws.g[i] - ws.now.T[i]);
    curvature += step * (ws.g[i] + ws.D[i] * step);
  }
  return psi + alpha * cross - alpha * alpha * curvature / 2;
}

// trial = now + α·d, evaluated.
Residual try_step(const WaterColumn& col, EnthalpyWorkspace& ws, const StepData& s, double alpha) {
  for (int i = 1; i <= col.N; ++i) {
    ws.trial.H[i] = ws.now.H[i] + alpha * ws.d[i];
  }
  return evaluate(col, ws, s, ws.trial);
}

// The largest α of 1, ½, ¼ … above the straight reach by which J falls by
// Armijo's rule; else the straight reach, which always satisfies it (J is
// quadratic that far, with Newton's step its minimum). 0 when rounding
// leaves no step that lowers J.
double armijo_length(const WaterColumn& col, EnthalpyWorkspace& ws, const StepData& s,
                     double reach) {
  gradient(col, ws, s);
  double slope = 0;
  for (int i = 1; i <= col.N; ++i) {
    ws.psi[i] = enthalpy_potential(col.cells[i], ws.now.H[i]);
    slope += ws.g[i] * ws.d[i];
  }
  for (double alpha = 1.0; alpha > reach && alpha > 0x1p-60; alpha /= 2) {
    if (rise_of_J(col, ws, alpha) <= armijo * alpha * slope) {
      return alpha;
    }
  }
  return reach;
}

// One safeguarded Newton step from now, which becomes the step's result. The
// whole step is taken where J is quadratic along it, or where it cuts the
// smallest residual so far (best) by the factor progress; otherwise the step
// J's line search allows. Infinitely many steps of the second kind would
// take the residual to 0, and after the last of them J falls monotonically
// to its minimum: either way the residual reaches its tolerance. False when
// no step lowers J within rounding.
bool newton_step(const WaterColumn& col, EnthalpyWorkspace& ws, const StepData& s,
                 Residual& residual, double& best) {
  newton_direction(col, ws, s);
  const double reach = straight_reach(col, ws);
  if (reach >= 1) {
    // F is affine along the whole step: Newton's step is its solution.
    for (int i = 1; i <= col.N; ++i) {
      ws.now.H[i] += ws.d[i];
    }
    temperatures(col, s, ws.now);
    residual = {true, 0.0};
    return true;
  }
  Residual r = try_step(col, ws, s, 1.0);
  if (r.largest > progress * best) {
    const double alpha = armijo_length(col, ws, s, reach);
    if (alpha == 0) {
      return false;
    }
    r = try_step(col, ws, s, alpha);
  }
  std::swap(ws.now, ws.trial);
  residual = r;
  best = std::min(best, r.largest);
  return true;
}

// Newton's iteration from now.H = H_old; now ends at the solution.
StepHeat solve_step(const WaterColumn& col, EnthalpyWorkspace& ws, const StepData& s) {
  StepHeat heat;
  // now.T holds the old profile (old_part): T(H_old) with the new boundaries.
  ws.now.T[0] = s.top;
  ws.now.T[col.N + 1] = below(s.link, ws.now.T[col.N]);
  Residual residual = residual_of(col, ws, s, ws.now);
  double best = residual.largest;
  while (!residual.converged && heat.iterations < max_iterations &&
         newton_step(col, ws, s, residual, best)) {
    ++heat.iterations;
  }
  heat.converged = residual.converged;
  return heat;
}

}  // namespace

StepHeat advance_enthalpy(const WaterColumn& col, EnthalpyWorkspace& ws, double* H, double* T,
                          double top, StepBottom bottom, double dt, double theta,
                          BoundaryTreatment boundary) {
  const int N = col.N;
  ws.resize(N);
  StepData s;
  s.top = top;
  s.link = bottom_link(bottom);
  s.k = dt * theta;
  // As advance_column: soiltemp's order gives the old-time part the new
  // boundary values; a bottom that follows T[N] follows the old profile.
  const bool soiltemp = boundary == BoundaryTreatment::soiltemp;
  s.top_old = soiltemp ? top : T[0];
  s.bottom_old = s.link.slope != 0 ? below(s.link, T[N]) : soiltemp ? s.link.offset : T[N + 1];
  set_conductances(col, H, T, ws.G);
  old_part(col, ws, H, T, s, dt, theta);
  const double upper_old = ws.G[0] * (s.top_old - T[1]);
  const double lower_old = ws.G[N] * (T[N] - s.bottom_old);
  std::copy(H, H + N + 2, ws.now.H.begin());
  StepHeat heat = theta == 0 ? StepHeat{} : solve_step(col, ws, s);
  if (theta == 0) {
    // Explicit: the new enthalpies are the old-time part itself.
    std::copy(ws.b.begin() + 1, ws.b.begin() + N + 1, ws.now.H.begin() + 1);
    evaluate(col, ws, s, ws.now);
  }
  // The new enthalpies from the fluxes themselves: what leaves one cell
  // enters the next, so the column's heat changes by what its two end faces
  // pass, whatever the residual left.
  for (int i = 1; i <= N; ++i) {
    H[i] = H[i] + dt * ((1 - theta) * ws.q_old[i] + theta * heat_gain(ws.G, ws.now.T.data(), i));
    T[i] = temperature_of(col.cells[i], H[i]);
  }
  T[0] = top;
  T[N + 1] = below(s.link, T[N]);
  H[0] = enthalpy(col.cells[0], T[0]);
  H[N + 1] = enthalpy(col.cells[N + 1], T[N + 1]);
  heat.top_J_cm2 = col.dz * dt * ((1 - theta) * upper_old + theta * ws.G[0] * (top - ws.now.T[1]));
  heat.bottom_J_cm2 =
      col.dz * dt * ((1 - theta) * lower_old + theta * ws.G[N] * (ws.now.T[N] - ws.now.T[N + 1]));
  return heat;
}
