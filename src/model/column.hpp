// The lab's column: the same weighted implicit step as soiltemp's, on a
// column whose cells may differ (soil in layers), with water that may carry
// heat downward, and with a bottom that is given, closed to heat or held at
// a temperature. On one uniform soil with a given bottom and no water it
// makes the very same arithmetic as advance_numerical_solution, to the bit.
//
// Units: lengths in cm, time in h, temperature in °C, capacity in
// J/(cm³·K), conductance λ/dz² in J/(cm³·h·K), velocity in cm/h.
#pragma once

#include <vector>

#include "model/soil_model.hpp"

// The cells of a column of N interior nodes, 1 … N, between the boundary
// nodes 0 and N + 1.
struct Column {
  int N = 0;                        // interior nodes (1 … max_nodes)
  double dz = 0;                    // spacing between neighbouring nodes (cm)
  std::vector<double> capacity;     // [i], i = 1 … N: heat capacity of node i's cell
  std::vector<double> conductance;  // [i], i = 0 … N: between nodes i and i + 1, λ/dz²
  double velocity = 0;              // v, downward positive: the term −v·∂T/∂z (cm/h)
};

// The conductance between two cells of conductivities a and b (J/(cm·h·K))
// over a spacing (cm): the two half-cells in series, λ = 2ab/(a + b), so that
// a change of soil on the face between them is exact; a itself when a == b.
double face_conductance(double a, double b, double spacing);

// What holds below the column, at node N + 1.
enum class BottomKind {
  given,       // its value is given (a closed form, a measured series)
  no_flux,     // no heat crosses the bottom face: T[N+1] follows T[N]
  fixed_face,  // the bottom face, half-way to N + 1, is held at a value
};

// The bottom of a step: its kind and, for given and fixed_face, the value at
// the new time (°C).
struct Bottom {
  BottomKind kind = BottomKind::given;
  double value = 0;
};

// Advances T[0 … N+1] by one weighted implicit step of length dt (h) with
// weight theta on the new time: T[0] becomes top (°C), and T[N+1] as bottom
// says. The boundary treatment chooses which top (and given bottom) value
// the old-time part uses, as for advance_numerical_solution. Rebuilds rows
// 1 … N of A, B, C, D.
void advance_column(const Column& column, double* T, double top, Bottom bottom, double dt,
                    double theta, BoundaryTreatment boundary = BoundaryTreatment::soiltemp);
