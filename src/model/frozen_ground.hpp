// What a run with freezing water reports: the ice in each node, the frost
// front with its latent heat, how long each depth held ice, and the energy
// balance of the run.
//
// Units: cm, h, °C, J/cm² (heat per unit of surface), cm³/cm³ (ice).
#pragma once

#include <limits>
#include <vector>

#include "model/case_run.hpp"
#include "model/enthalpy_step.hpp"

// Volumetric ice content (cm³ of ice per cm³ of soil) of a cell whose water
// is that part liquid: θw·(1 − liquid)·ρw/ρice.
double ice_content(const PhaseCell& cell, double liquid);

// The liquid part and ice content of nodes 0 … N + 1 at enthalpies H.
void phase_profile(const WaterColumn& column, const double* H, double* liquid, double* ice);

// The depth (cm) of the deepest ice: in the deepest cell holding ice, its
// frozen part laid from the cell's top (the front of a soil freezing from
// above); nan when no cell holds ice. Cell i spans (i − 1)·dz … i·dz.
double ice_front_depth(const WaterColumn& column, const double* liquid);

// The depth (cm) of the 0 °C front of a step's profile: the deepest place
// where it crosses 0 °C between the surface (depth 0) and node N, linear
// between nodes; nan where it does not cross. With latent heat or without,
// the frost front as a thermometer sees it.
double zero_front_depth(const StepView& view);

// A column's heat per unit of surface (J/cm²) over nodes 1 … N, enthalpy's
// zero (all water frozen at each soil's solidus) as its origin: the
// sensible part and the latent part of the liquid water.
struct ColumnHeat {
  double sensible_J_cm2 = 0;
  double latent_J_cm2 = 0;
};
ColumnHeat column_heat(const WaterColumn& column, const double* H, const double* liquid);

// A run's energy balance: the heat its two end faces passed against the
// change of its sensible and latent heat; error() is what the step does not
// account for, rounding alone.
struct EnergyBalance {
  double top_J_cm2 = 0;             // into the column through the surface face
  double bottom_J_cm2 = 0;          // out of it through the bottom face
  double sensible_J_cm2 = 0;        // change of the column's sensible heat
  double latent_J_cm2 = 0;          // change of its latent heat (thaw positive)
  int most_iterations = 0;          // Newton iterations of the hardest step
  long long unconverged_steps = 0;  // steps whose residual stopped above tolerance
  double error() const { return top_J_cm2 - bottom_J_cm2 - (sensible_J_cm2 + latent_J_cm2); }
};

// Follows a run's ice step by step: how deep its front reached and when,
// and how long each node held ice.
class FrozenGroundTracker {
 public:
  explicit FrozenGroundTracker(int N);

  // After each step; a view without ice (a dry run) changes nothing.
  void follow(const StepView& view);

  double deepest_front_cm() const { return deepest_cm_; }  // nan: no ice ever
  double deepest_front_h() const { return deepest_h_; }
  // Hours each node (1 … N, [0] unused) held ice, and hours any node did.
  const std::vector<double>& frozen_hours() const { return frozen_h_; }
  double ice_hours() const { return ice_h_; }

 private:
  double deepest_cm_ = std::numeric_limits<double>::quiet_NaN();
  double deepest_h_ = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> frozen_h_;
  double ice_h_ = 0;
  double last_h_ = 0;
};
