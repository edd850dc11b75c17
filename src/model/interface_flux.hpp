// The heat flux on either side of each face between two soils. The scheme
// joins the two cells by their half-cells in series, so the face has a
// temperature of its own, between the two nodes' in proportion to the
// soils' conductivities; from it each half-cell gives the flux on its side,
// λ times its own gradient. The two fluxes are one to rounding while the
// gradients differ by the conductivities' ratio: what a class checks.
//
// Units: cm, h, °C/cm, W/m² (downward positive).
#pragma once

#include <vector>

#include "model/case_run.hpp"
#include "model/periodic_state.hpp"

// How far each quantity swings (half its range) at one face over the
// steps watched.
struct InterfaceSwing {
  double depth_cm = 0;          // the face the grid puts the layer's top on
  std::size_t upper = 0;        // the soil above, an index into the column's layers
  std::size_t lower = 0;        // the soil below
  double flux_above_W_m2 = 0;   // from the upper half-cell
  double flux_below_W_m2 = 0;   // from the lower half-cell
  double closed_form_W_m2 = 0;  // the periodic state's flux at the face
  double gradient_above_C_cm = 0;
  double gradient_below_C_cm = 0;
};

// Follows each face between two soils of a column on N nodes from from_h on.
class InterfaceWatch {
 public:
  InterfaceWatch(const PeriodicState& state, int N, double dz, double from_h);

  // After each step.
  void follow(const StepView& view);

  // One per face between two soils, shallowest first; zeros when no step
  // was watched.
  std::vector<InterfaceSwing> swings() const;

 private:
  // One face: node k above it, k + 1 below, and the lowest and highest of
  // flux above, flux below, closed form, gradient above, gradient below.
  struct Face {
    int k = 0;
    std::size_t upper = 0, lower = 0;
    double low[5] = {}, high[5] = {};
  };
  const PeriodicState& state_;
  double dz_;
  double from_h_;
  bool watched_ = false;
  std::vector<Face> faces_;
};
