// One θ-step of a column whose soils hold water, on enthalpy (sensible plus
// latent heat) so that every joule is accounted for, solved by a safeguarded
// Newton iteration that converges from any start, whatever the step.
//
// The unknowns are the cells' enthalpies H[1 … N] (J/cm³); temperature is the
// freezing curve's T(H), monotone and Lipschitz. The step is
//   H_new − H_old = dt·[θ·q(T(H_new)) + (1 − θ)·q(T_old)],
//   q_i(T) = G_{i−1}·(T_{i−1} − T_i) + G_i·(T_{i+1} − T_i),
// the conduction of today's θ-step with its conductances G = λ/dz² taken
// from the liquid part at the start of the step. Written F(H) = H − b +
// K·T(H) = 0 with K = dt·θ·(the conductances' matrix), symmetric positive
// definite, F is the gradient (times K) of the strictly convex
//   J(H) = Σ ψ_i(H_i) + ½ (H − b)ᵀ K⁻¹ (H − b),  ψ_i' = T_i,
// so the solution is J's one minimum. Newton's direction solves
// (I + K·D)·d = −F with D = dT/dH ≥ 0: a descent direction of J; the full
// step is taken where every cell stays on a straight piece of its curve (J
// is then quadratic along it and the step is its minimum), otherwise the
// step is halved until J falls by Armijo's rule, which converges
// (Zoutendijk's theorem: J's gradient is Lipschitz, K⁻¹ + D is uniformly
// positive definite). The new enthalpies are finally made from the fluxes
// of the converged temperatures, so that the heat the faces pass in a step
// equals the change of sensible plus latent heat to rounding.
//
// Units: cm, h, °C, J/cm³ (enthalpy), J/cm² (heat through a face).
#pragma once

#include <vector>

#include "model/choices.hpp"
#include "model/freezing.hpp"
#include "model/periodic_state.hpp"
#include "model/theta_step.hpp"

// The cells of a column whose soils may hold water: nodes 0 … N + 1 on the
// grid of grid.hpp, each with its soil's freezing curve.
struct WaterColumn {
  int N = 0;
  double dz = 0;                 // node spacing (cm)
  std::vector<PhaseCell> cells;  // [i], i = 0 … N + 1
};

// One soil and its water throughout.
WaterColumn uniform_water_column(int N, double spacing, double capacity, double conductivity,
                                 const Water& water);

// Each node takes the soil (and water) of the layer at its depth.
WaterColumn layered_water_cells(const LayeredColumn& column, int N, double spacing);

// The enthalpy of every node of a profile: H[i] from T[i], i = 0 … N + 1.
std::vector<double> column_enthalpy(const WaterColumn& column, const double* T);

// Heat that crossed the column's faces in one step, and how the solve went.
struct StepHeat {
  double top_J_cm2 = 0;     // into the column through its top face (depth 0)
  double bottom_J_cm2 = 0;  // out of it through its bottom face (depth N·dz)
  int iterations = 0;       // Newton iterations
  bool converged = true;    // the residual reached its tolerance
};

// One iterate of the solve: enthalpies, their temperatures and residual.
struct EnthalpyIterate {
  std::vector<double> H, T, F;
};

// A tridiagonal matrix's elimination, kept for the next solve. It runs from
// the bottom row up, so that where a matrix differs from the last one only
// down to some row (a frost front in the upper part of the column moving, a
// cell changing the piece of its curve it is on) only the rows down to it
// are eliminated anew; a matrix the same as the last is only substituted.
// The matrices of the enthalpy step are diagonally dominant: no pivoting.
class KeptElimination {
 public:
  // Solves rows 1 … N of rows into x[1 … N]; rows.d is overwritten.
  void solve(TridiagonalRows rows, double* x, int N);

 private:
  // The deepest row (1 … N) where rows differ from the kept matrix; 0 for none.
  int deepest_change(TridiagonalRows rows, int N) const;
  int N_ = -1;
  std::vector<double> a_, b_, c_;  // the matrix as given
  // Each row's multiplier of the row below, and the reciprocal of its
  // diagonal once the rows below are eliminated.
  std::vector<double> m_, r_;
};

// Working arrays for enthalpy steps on columns of any size.
class EnthalpyWorkspace {
 public:
  void resize(int N);
  std::vector<double> G;  // [i] conductance of face i (λ/dz²)
  std::vector<double> b, D, d, g, psi, q_old;
  EnthalpyIterate now, trial;
  StepWorkspace rows;
  KeptElimination newton, conduction;  // I + K·D, and K
};

// Advances H[1 … N] and T[0 … N+1] by one step of dt (h) with weight theta
// on the new time: T[0] becomes top and T[N+1] follows bottom, as
// advance_column does (boundary: which boundary values the old-time part
// uses). H must be column_enthalpy of T on entry; so it is on return.
StepHeat advance_enthalpy(const WaterColumn& column, EnthalpyWorkspace& workspace, double* H,
                          double* T, double top, StepBottom bottom, double dt, double theta,
                          BoundaryTreatment boundary = BoundaryTreatment::soiltemp);
