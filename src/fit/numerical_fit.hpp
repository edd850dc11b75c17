// κ (and with water moving, v) of the column model that best predicts the
// sensors in between: the root-mean-square difference there minimised by
// Brent's method (Boost.Math) for κ alone, by BOBYQA (NLopt) for κ and v.
#pragma once

#include <limits>
#include <map>
#include <vector>

#include "fit/column_run.hpp"
#include "fit/evidence.hpp"
#include "fit/formulas.hpp"
#include "fit/windows.hpp"

struct FitSettings {
  double theta = 0.5;      // weight of the new time level
  double period_h = 24;    // the wave the grid must resolve
  double spin_up_h = 24;   // hours of each segment not scored
  bool advection = false;  // fit v too
  // Threads for the model runs that do not depend on each other: every core
  // for 0. The results are the same to the bit for any number.
  int jobs = 0;
};

struct NumericalFit {
  bool found = false;       // false when no sample could be scored
  Transport transport;      // κ, and v (0 without advection)
  double rmse = 0;          // °C, at the sensors in between
  ColumnScores scores;      // of the best run
  ColumnGrid grid;          // the grid it was found on
  int evaluations = 0;      // model runs
  bool at_bound = false;    // the search stopped at a bound of its range
  bool converged = true;    // the search ended within its iterations
  Interval kappa_range;     // 95 %, once add_interval has run
  Interval velocity_range;  // with advection
  // The intervals' halves before the grid's error widens them: in ln κ, and
  // in v (cm/h) with advection; NaN until add_interval has run.
  double kappa_half = std::numeric_limits<double>::quiet_NaN();
  double velocity_half = std::numeric_limits<double>::quiet_NaN();
  std::size_t samples = 0;  // times scored, once add_interval has run
  double kappa_se = std::numeric_limits<double>::quiet_NaN();     // κ·SE(ln κ)
  double velocity_se = std::numeric_limits<double>::quiet_NaN();  // with advection
};

// The whole period's fit with a grid fine enough that halving both dz and
// dt moves κ by under 0.5 %, unless a finer grid would take hours.
struct WholeFit {
  NumericalFit fit;
  double grid_change = 0;      // |κ on the halved grid − κ| / κ
  double velocity_change = 0;  // |v on the halved grid − v|, cm/h
  bool grid_settled = false;
};

// The grid to start from: dz about a sixth of the damping depth of the
// guessed κ, at least four intervals; steps of a 48th of the period (a 96th
// with advection), or the sample interval when shorter. Finer grids follow
// where the grid rule asks.
ColumnGrid starting_grid(const ColumnData& data, double kappa_guess, const FitSettings& settings);

// The best κ (and v) on one grid, over pieces, searching κ within a factor
// span of the start.
NumericalFit fit_on_grid(const ColumnData& data, const ColumnGrid& grid,
                         const std::vector<RunPiece>& pieces, const FitSettings& settings,
                         Transport start, double span);

// fit's 95 % intervals from the misfit's curvature: the sandwich of the
// residuals' sensitivities to ln κ (and v) around the long-run covariance
// of their scores, so that residuals correlated in time (and between the
// sensors at one time) widen it as they should; then widened on either
// side by the grid's own error, what halving the grid moved κ by (relative)
// and v by (cm/h); NaN counts as none. Two more model runs (four with
// advection); none is counted in evaluations.
void add_interval(NumericalFit& fit, const ColumnData& data, const std::vector<RunPiece>& pieces,
                  const FitSettings& settings, double kappa_grid_error,
                  double velocity_grid_error = 0);

// fit's intervals widened on either side by the grid's error, what halving
// the grid moved κ by (relative) and v by (cm/h), instead of what add_interval
// was given; NaN counts as none. Nothing before add_interval has run.
void widen_by_grid(NumericalFit& fit, double kappa_grid_error, double velocity_grid_error);

// The whole period's fit, its grid refined until halving moves κ by under
// 0.5 % or a model run on the next grid would take more than a few seconds.
// What halving moves κ (and v) by is first told by one Newton step on the
// halved grid from the fit on the last (the misfit's gradient and curvature
// there by differences, side by side); only where that says it is not
// settled, or cannot say, is the halved grid searched in full.
WholeFit fit_whole_period(const ColumnData& data, const FitSettings& settings, double kappa_guess);

// fit_whole_period in its two parts: the search on the starting grid, and
// the refinement that follows (which keeps that fit and its grid where the
// first halving settles it, as it does for most records).
WholeFit first_whole_fit(const ColumnData& data, const FitSettings& settings, double kappa_guess);
void refine_whole_fit(const ColumnData& data, const FitSettings& settings, WholeFit& whole);

// A window's pieces: each stretch of a segment inside the window, from the
// whole-period model's profile at the window's start (profiles), or from the
// measured profile where a segment starts inside the window.
std::vector<RunPiece> window_pieces(const ColumnData& data, const Window& window,
                                    const std::map<std::size_t, std::vector<double>>& profiles,
                                    double spin_up_h);
