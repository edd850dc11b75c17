// The heat flux at each face between two soils, seen from either side.
// The scheme joins the two cells by their half-cells in series, so its flux
// through the face is one number; whether the temperatures on each side
// carry that flux is a separate question. Each soil's own three nearest
// nodes, extrapolated to the face (second order), give its gradient there,
// and λ times it the flux on its side: the two agree with each other and
// with the face's flux as far as the scheme is accurate, while the gradients
// differ by the conductivities' ratio.
//
// Units: cm, h, °C/cm, W/m² (downward positive).
#pragma once

#include <vector>

#include "model/case_run.hpp"
#include "model/grid.hpp"
#include "model/periodic_state.hpp"

// How far each quantity swings (half its range) at one face over the steps
// watched. The one-sided values are nan when a soil has fewer than three
// nodes beside the face.
struct InterfaceSwing {
  double depth_cm = 0;          // the face the grid puts the layer's top on
  std::size_t upper = 0;        // the soil above, an index into the column's layers
  std::size_t lower = 0;        // the soil below
  double face_W_m2 = 0;         // the scheme's flux through the face
  double closed_form_W_m2 = 0;  // the periodic state's flux at the face
  double flux_above_W_m2 = 0;   // from the upper soil's own nodes
  double flux_below_W_m2 = 0;   // from the lower soil's own nodes
  double gradient_above_C_cm = 0;
  double gradient_below_C_cm = 0;
};

// Follows each face between two soils of a column from from_h on.
class InterfaceWatch {
 public:
  // state and cells must outlive the watch.
  InterfaceWatch(const PeriodicState& state, const Column& cells, double from_h);
  InterfaceWatch(const InterfaceWatch&) = delete;
  InterfaceWatch& operator=(const InterfaceWatch&) = delete;

  // After each step.
  void follow(const StepView& view);

  // One per face between two soils, shallowest first; zeros when no step
  // was watched.
  std::vector<InterfaceSwing> swings() const;

 private:
  // The quantities of InterfaceSwing from face_W_m2 on, in its order.
  static constexpr int quantities = 6;
  // One face: node k above it, k + 1 below, and each quantity's extremes.
  struct Face {
    int k = 0;
    std::size_t upper = 0, lower = 0;
    bool one_sided = false;  // three nodes of each soil beside the face
    double low[quantities] = {}, high[quantities] = {};
  };
  void follow_face(Face& face, const StepView& view) const;

  const PeriodicState& state_;
  const Column& cells_;
  double from_h_;
  bool watched_ = false;
  std::vector<Face> faces_;
};
