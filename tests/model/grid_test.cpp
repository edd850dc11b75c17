#include "model/grid.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/periodic_state.hpp"

namespace {

// The face the step itself sees: where the cells' capacity changes from the
// upper soil's to the lower's on a column of the two.
double face_the_cells_see(double top_cm, double dz) {
  const int N = static_cast<int>(std::ceil((top_cm + 3 * dz) / dz));
  LayeredColumn column;
  column.layers = {{0, 1.0, 10.0, "upper"}, {top_cm, 2.0, 10.0, "lower"}};
  column.bottom_cm = N * dz;
  const Column cells = layered_cells(column, N, dz);
  int k = 0;
  while (cells.capacity[static_cast<std::size_t>(k) + 1] == 1.0) ++k;
  return k * dz;
}

// Over many ordinary grids and tops: the face is where the cells change,
// and, for a top clear of every node, the cell face nearest it (the rule
// in exact arithmetic: a cell takes the soil at its centre).
TEST(Grid, LayerFaceIsWhereTheCellsChangeSoil) {
  int pairs = 0;
  for (const double dz : {0.1, 0.2, 0.25, 0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0}) {
    for (int hundredths = 1; hundredths <= 1500; hundredths += 7) {
      const double top = hundredths / 100.0;
      SCOPED_TRACE("dz " + std::to_string(dz) + ", top " + std::to_string(top));
      EXPECT_EQ(layer_face(top, dz), face_the_cells_see(top, dz));
      const double cells = top / dz + 0.5;  // node i's centre is at (i − 0.5)·dz
      if (std::fabs(cells - std::round(cells)) > 1e-6) {
        EXPECT_NEAR(layer_face(top, dz), std::round(top / dz) * dz, 1e-9);
      }
      ++pairs;
    }
  }
  EXPECT_GT(pairs, 2000);
}

// A top on a node's depth goes the way the node's depth in doubles takes it:
// (2 − 0.5)·0.3 is 0.44999999999999996, above 0.45, so node 2 keeps the
// upper soil and the face is at 0.6 cm.
TEST(Grid, LayerFaceOnANodeGoesAsTheNodesDepth) {
  EXPECT_EQ(layer_face(0.45, 0.3), 2 * 0.3);
  EXPECT_EQ(layer_face(10, 2), 10);
  EXPECT_EQ(layer_face(11, 2), 10);  // node 6 at 11 cm is the first in it
  EXPECT_EQ(layer_face(11.5, 2), 12);
  EXPECT_EQ(layer_face(11, 3), 12);  // node 5 at 13.5 cm
  EXPECT_EQ(nodes_above(0.01, 1), 0);
}

}  // namespace
