#include "model/factored_step.hpp"

FactoredStep::FactoredStep(const Column& col, double dt, double theta) : N_(col.N), dt_(dt) {
  const auto size = static_cast<std::size_t>(N_) + 2;
  for (std::vector<double>* v :
       {&left_, &centre_, &right_, &multiplier_, &diagonal_, &upper_, &d_}) {
    v->assign(size, 0.0);
  }
  std::vector<double> lower(size, 0.0);
  // Each coefficient as advance_column's rows form it, term by term.
  for (int i = 1; i <= N_; ++i) {
    const double gl = col.conductance[i - 1];
    const double gr = col.conductance[i];
    const double a = col.velocity == 0.0 ? 0.0 : col.capacity[i] * col.velocity / (2 * col.dz);
    const double c = col.capacity[i] / dt;
    lower[i] = theta * (gl + a);
    diagonal_[i] = -(theta * (gl + gr)) - c;
    upper_[i] = theta * (gr - a);
    left_[i] = (1 - theta) * (gl + a);
    centre_[i] = (1 - theta) * (gl + gr) - c;
    right_[i] = (1 - theta) * (gr - a);
  }
  first_lower_ = lower[1];
  for (int i = 1; i < N_; ++i) {
    multiplier_[i] = lower[i + 1] / diagonal_[i];
    diagonal_[i + 1] = diagonal_[i + 1] - multiplier_[i] * upper_[i];
  }
}

void FactoredStep::advance(double* T, double top, double bottom) {
  const int N = N_;
  double* d = d_.data();
  // The old-time part and the carrying down in one pass: row i needs only
  // row i − 1 carried, and T is not written until the substitution. The
  // boundaries join rows 1 and N before they are carried, as in the solver.
  d[1] = -left_[1] * T[0] + centre_[1] * T[1] - right_[1] * T[2];
  d[1] = d[1] - first_lower_ * top;
  for (int i = 2; i < N; ++i) {
    d[i] = -left_[i] * T[i - 1] + centre_[i] * T[i] - right_[i] * T[i + 1];
    d[i] = d[i] - multiplier_[i - 1] * d[i - 1];
  }
  if (N > 1) d[N] = -left_[N] * T[N - 1] + centre_[N] * T[N] - right_[N] * T[N + 1];
  d[N] = d[N] - upper_[N] * bottom;
  if (N > 1) d[N] = d[N] - multiplier_[N - 1] * d[N - 1];
  T[0] = top;
  T[N + 1] = bottom;
  T[N] = d[N] / diagonal_[N];
  for (int i = N - 1; i >= 1; --i) {
    T[i] = (d[i] - upper_[i] * T[i + 1]) / diagonal_[i];
  }
}
