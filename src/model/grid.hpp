// The column's grid: cell-centred nodes, node i at depth (i − 0.5)·dz, with
// nodes 0 and N + 1 half a spacing outside the column; the cells' heat
// capacities and the conductances between them; the time step and the
// number of steps a run takes.
//
// Units: cm, h, J/(cm³·K), conductance λ/dz² in J/(cm³·h·K), cm/h.
#pragma once

#include <vector>

struct LayeredColumn;

// Number of interior nodes: column depth over spacing, truncated toward zero.
int node_count(double depth, double spacing);

// Depth (cm) of node i on a grid of that spacing.
double node_depth(int i, double spacing);

// The nodes above a change of soil at top_cm (cm): those whose depth is
// above it, as each cell takes the soil at its node (layer_at of the node's
// depth, node i in the lower soil when top_cm <= (i − 0.5)·spacing).
int nodes_above(double top_cm, double spacing);

// Where the grid puts a change of soil at top_cm: the face below the last
// node above it, nodes_above · spacing (cm). Whatever speaks of a layer's
// face (the summary, the report, the page) asks this.
double layer_face(double top_cm, double spacing);

// Time step (h): (spacing²·factor)/(2·diffusivity); factor 2 gives the mesh
// ratio diffusivity·dt/spacing² = 1.
double time_step(double spacing, double factor, double diffusivity);

// Steps of length dt (h) until the model time, advanced by the same additions
// a run loop makes (t = t + dt), is no longer below end_h; at least 1, as a
// run always takes its first step, and at most limit.
long long steps_to_reach(double dt, double end_h, long long limit);

// The cells of a column of N interior nodes, 1 … N, between the boundary
// nodes 0 and N + 1. Memory is linear in N; there is no other limit.
struct Column {
  int N = 0;                        // interior nodes
  double dz = 0;                    // spacing between neighbouring nodes (cm)
  std::vector<double> capacity;     // [i], i = 0 … N + 1: heat capacity of node i's cell
  std::vector<double> conductance;  // [i], i = 0 … N: between nodes i and i + 1, λ/dz²
  double velocity = 0;              // v, downward positive: the term −v·∂T/∂z (cm/h)
};

// The conductance between two cells of conductivities a and b (J/(cm·h·K))
// over a spacing (cm): the two half-cells in series, λ = 2ab/(a + b), so that
// a change of soil on the face between them is exact; a itself when a == b.
double face_conductance(double a, double b, double spacing);

// One soil throughout: every cell of that capacity, every face of that
// conductivity, water moving at velocity.
Column uniform_column(int N, double spacing, double capacity, double conductivity,
                      double velocity = 0);

// The cells of a layered column on N interior nodes: each cell takes the
// soil at its node, and two neighbours are joined by their half-cells in
// series.
Column layered_cells(const LayeredColumn& column, int N, double spacing);
