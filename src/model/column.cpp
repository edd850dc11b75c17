#include "model/column.hpp"

namespace {

// T[N+1] = offset + slope·T[N]: how the node below the column follows.
struct BottomLink {
  double offset = 0;
  double slope = 0;
};

BottomLink bottom_link(Bottom bottom) {
  switch (bottom.kind) {
    case BottomKind::no_flux:
      return {0.0, 1.0};
    case BottomKind::fixed_face:
      // The face lies half-way between N and N + 1, so its temperature is
      // their mean.
      return {2.0 * bottom.value, -1.0};
    case BottomKind::given:
      break;
  }
  return {bottom.value, 0.0};
}

void set_bottom(double* T, int N, BottomLink link) {
  T[N + 1] = link.slope == 0.0 ? link.offset : link.offset + link.slope * T[N];
}

// Row i of the system. Written as soiltemp's step writes it, term by term,
// so that a uniform column without water rounds exactly as it does.
void fill_row(const Column& col, const double* T, int i, double dt, double theta) {
  const double gl = col.conductance[i - 1];
  const double gr = col.conductance[i];
  const double a = col.velocity == 0.0 ? 0.0 : col.capacity[i] * col.velocity / (2 * col.dz);
  const double c = col.capacity[i] / dt;
  A[i] = theta * (gl + a);
  B[i] = -(theta * (gl + gr)) - c;
  C[i] = theta * (gr - a);
  D[i] = -(1 - theta) * (gl + a) * T[i - 1] + ((1 - theta) * (gl + gr) - c) * T[i] -
         (1 - theta) * (gr - a) * T[i + 1];
}

}  // namespace

double face_conductance(double a, double b, double spacing) {
  const double lambda = a == b ? a : 2 * a * b / (a + b);
  return lambda / (spacing * spacing);
}

void advance_column(const Column& col, double* T, double top, Bottom bottom, double dt,
                    double theta, BoundaryTreatment boundary) {
  const int N = col.N;
  const BottomLink link = bottom_link(bottom);
  // A bottom that follows T[N] is always consistent with the old profile; a
  // given one is replaced first in soiltemp's order, after in the textbook's.
  if (link.slope != 0.0 || boundary == BoundaryTreatment::soiltemp) {
    set_bottom(T, N, link);
  }
  if (boundary == BoundaryTreatment::soiltemp) {
    T[0] = top;
  }
  for (int i = 1; i <= N; ++i) {
    fill_row(col, T, i, dt, theta);
  }
  T[0] = top;
  // The known boundary values move to the right-hand side; a linked bottom
  // folds into row N's diagonal instead.
  D[1] = D[1] - A[1] * T[0];
  if (link.slope == 0.0) {
    T[N + 1] = link.offset;
    D[N] = D[N] - C[N] * T[N + 1];
  } else {
    B[N] = B[N] + C[N] * link.slope;
    D[N] = D[N] - C[N] * link.offset;
  }
  solve_tridiagobal_matrix(T, 1, N);
  set_bottom(T, N, link);
}
