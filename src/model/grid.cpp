/*
 * Lays a column out as N cells with a node at the middle of each and one more beyond either end,
 * and derives its conductances, time step and step count. Face i lies between nodes i and i + 1,
 * at depth i·spacing, so a column has N + 2 capacities but N + 1 conductances. Layers are sampled
 * at node depths, which moves a layer's top to the face that nodes_above finds.
 */
#include "model/grid.hpp"

#include <algorithm>
#include <cmath>

#include "model/periodic_state.hpp"

int node_count(double depth, double spacing) {
  return static_cast<int>(depth / spacing);
}

double node_depth(int i, double spacing) {
  return (i - 0.5) * spacing;
}

int nodes_above(double top_cm, double spacing) {
  // A first guess from the division, then the nodes' own depths decide, so
  // that a top on a node's depth goes the way layer_at takes it.
  int k = std::max(0, static_cast<int>(std::floor(top_cm / spacing + 0.5)));
  while (k > 0 && !(node_depth(k, spacing) < top_cm)) --k;
  while (node_depth(k + 1, spacing) < top_cm) ++k;
  return k;
}

double layer_face(double top_cm, double spacing) {
  return nodes_above(top_cm, spacing) * spacing;
}

double time_step(double spacing, double factor, double diffusivity) {
  // Factor 1 gives dz²/(2κ), the stability limit of explicit conduction.
  return (spacing * spacing * factor) / (diffusivity + diffusivity);
}

long long steps_to_reach(double dt, double end_h, long long limit) {
  long long steps = 0;
  double time = 0.0;
  // The body runs before the test, so even end_h = 0 counts one step.
  do {
    time = time + dt;
    ++steps;
  } while (time < end_h && steps < limit);
  return steps;
}

double face_conductance(double a, double b, double spacing) {
  // The harmonic mean, as for two half cells in series: 10 and 30 give 15. Equal values skip the
  // formula and so its rounding, and two zeros do not divide by zero.
  const double lambda = a == b ? a : 2 * a * b / (a + b);
  return lambda / (spacing * spacing);
}

Column uniform_column(int N, double spacing, double capacity, double conductivity,
                      double velocity) {
  Column cells;
  cells.N = N;
  cells.dz = spacing;
  cells.capacity.assign(static_cast<std::size_t>(N) + 2, capacity);
  cells.conductance.assign(static_cast<std::size_t>(N) + 1,
                           face_conductance(conductivity, conductivity, spacing));
  cells.velocity = velocity;
  return cells;
}

Column layered_cells(const LayeredColumn& column, int N, double spacing) {
  Column cells;
  cells.N = N;
  cells.dz = spacing;
  const auto nodes = static_cast<std::size_t>(N) + 2;
  std::vector<double> conductivity(nodes);
  cells.capacity.resize(nodes);
  for (std::size_t i = 0; i < nodes; ++i) {
    const SoilLayer& soil =
        column.layers[layer_at(column, node_depth(static_cast<int>(i), spacing))];
    cells.capacity[i] = soil.capacity;
    conductivity[i] = soil.conductivity;
  }
  cells.conductance.reserve(nodes - 1);
  for (std::size_t i = 0; i + 1 < nodes; ++i) {
    cells.conductance.push_back(face_conductance(conductivity[i], conductivity[i + 1], spacing));
  }
  return cells;
}
