// One step of the weighted implicit (θ) scheme on a column's cells, and the
// tridiagonal (Thomas) solver it ends with. The caller owns the working
// arrays, as a solver object owns its factors: two columns never share them.
//
// Units: h, °C.
#pragma once

#include <vector>

#include "model/choices.hpp"
#include "model/grid.hpp"

// Four caller-owned arrays holding one tridiagonal system, row i:
// a[i]·x[i−1] + b[i]·x[i] + c[i]·x[i+1] = d[i].
struct TridiagonalRows {
  double* a = nullptr;  // sub-diagonal
  double* b = nullptr;  // main diagonal
  double* c = nullptr;  // super-diagonal
  double* d = nullptr;  // right-hand side
};

// Working arrays for steps on columns of any size, grown as needed.
class StepWorkspace {
 public:
  // Rows 0 … N + 1, each array at least N + 2 long.
  TridiagonalRows rows(int N);

 private:
  std::vector<double> a_, b_, c_, d_;
};

// Solves rows start … end into x[start … end] by elimination without
// pivoting. a[start] and c[end] are not read; b and d are left holding
// eliminated values. Requires start <= end.
void solve_tridiagonal(TridiagonalRows s, double* x, int start, int end);

// The bottom of one step: its kind and, for given and fixed, the value at
// the new time (°C).
struct StepBottom {
  BottomKind kind = BottomKind::given;
  double value = 0;
};

// T[N+1] = offset + slope·T[N]: how the node below the column follows the
// last one (slope 0: it is given).
struct BottomLink {
  double offset = 0;
  double slope = 0;
};

// The link of a step's bottom: given (offset its value), no flux (T[N+1] =
// T[N]) or its face held (T[N+1] = 2·value − T[N]).
BottomLink bottom_link(StepBottom bottom);

// Advances T[0 … N+1] by one step of length dt (h) with weight theta on the
// new time: T[0] becomes top (°C), and T[N+1] as bottom says. Rebuilds rows
// 1 … N of rows (nothing else of them); on one uniform soil with a given
// bottom and no water it is soiltemp's step, to the bit.
void advance_column(const Column& column, TridiagonalRows rows, double* T, double top,
                    StepBottom bottom, double dt, double theta,
                    BoundaryTreatment boundary = BoundaryTreatment::soiltemp);

// The same step with the workspace's arrays.
void advance_column(const Column& column, StepWorkspace& workspace, double* T, double top,
                    StepBottom bottom, double dt, double theta,
                    BoundaryTreatment boundary = BoundaryTreatment::soiltemp);
