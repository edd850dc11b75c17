#include "model/theta_step.hpp"

#include <algorithm>

TridiagonalRows StepWorkspace::rows(int N) {
  const auto size = static_cast<std::size_t>(std::max(N, 0)) + 2;
  if (a_.size() < size) {
    for (std::vector<double>* v : {&a_, &b_, &c_, &d_}) {
      v->resize(size);
    }
  }
  return {a_.data(), b_.data(), c_.data(), d_.data()};
}

void solve_tridiagonal(TridiagonalRows s, double* x, int start, int end) {
  for (int i = start; i < end; ++i) {
    const double m = s.a[i + 1] / s.b[i];
    s.b[i + 1] = s.b[i + 1] - m * s.c[i];
    s.d[i + 1] = s.d[i + 1] - m * s.d[i];
  }
  x[end] = s.d[end] / s.b[end];
  for (int i = end - 1; i >= start; --i) {
    x[i] = (s.d[i] - s.c[i] * x[i + 1]) / s.b[i];
  }
}

BottomLink bottom_link(StepBottom bottom) {
  switch (bottom.kind) {
    case BottomKind::no_flux:
      return {0.0, 1.0};
    case BottomKind::fixed:
      // The face lies half-way between N and N + 1, so its temperature is
      // their mean.
      return {2.0 * bottom.value, -1.0};
    case BottomKind::given:
      break;
  }
  return {bottom.value, 0.0};
}

namespace {

void set_bottom(double* T, int N, BottomLink link) {
  T[N + 1] = link.slope == 0.0 ? link.offset : link.offset + link.slope * T[N];
}

// Row i of the system. Written term by term as soiltemp's step has always
// written it, so that a uniform column without water rounds exactly so.
void fill_row(const Column& col, TridiagonalRows s, const double* T, int i, double dt,
              double theta) {
  const double gl = col.conductance[i - 1];
  const double gr = col.conductance[i];
  const double a = col.velocity == 0.0 ? 0.0 : col.capacity[i] * col.velocity / (2 * col.dz);
  const double c = col.capacity[i] / dt;
  s.a[i] = theta * (gl + a);
  s.b[i] = -(theta * (gl + gr)) - c;
  s.c[i] = theta * (gr - a);
  s.d[i] = -(1 - theta) * (gl + a) * T[i - 1] + ((1 - theta) * (gl + gr) - c) * T[i] -
           (1 - theta) * (gr - a) * T[i + 1];
}

}  // namespace

void advance_column(const Column& col, TridiagonalRows s, double* T, double top, StepBottom bottom,
                    double dt, double theta, BoundaryTreatment boundary) {
  const int N = col.N;
  const BottomLink link = bottom_link(bottom);
  // soiltemp's order: the boundaries take their new values first, so that
  // the old-time part of rows 1 and N already uses them. This costs an order
  // of accuracy in time; the textbook order keeps the old values there. A
  // bottom that follows T[N] is always consistent with the old profile.
  if (link.slope != 0.0 || boundary == BoundaryTreatment::soiltemp) {
    set_bottom(T, N, link);
  }
  if (boundary == BoundaryTreatment::soiltemp) {
    T[0] = top;
  }
  for (int i = 1; i <= N; ++i) {
    fill_row(col, s, T, i, dt, theta);
  }
  T[0] = top;
  // The known boundary values move to the right-hand side; a linked bottom
  // folds into row N's diagonal instead.
  s.d[1] = s.d[1] - s.a[1] * T[0];
  if (link.slope == 0.0) {
    T[N + 1] = link.offset;
    s.d[N] = s.d[N] - s.c[N] * T[N + 1];
  } else {
    s.b[N] = s.b[N] + s.c[N] * link.slope;
    s.d[N] = s.d[N] - s.c[N] * link.offset;
  }
  solve_tridiagonal(s, T, 1, N);
  set_bottom(T, N, link);
}

void advance_column(const Column& column, StepWorkspace& workspace, double* T, double top,
                    StepBottom bottom, double dt, double theta, BoundaryTreatment boundary) {
  advance_column(column, workspace.rows(column.N), T, top, bottom, dt, theta, boundary);
}
