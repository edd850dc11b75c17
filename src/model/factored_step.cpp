#include "model/factored_step.hpp"

#include <algorithm>
#include <array>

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

namespace {

// One column of advance_together: its rows and its state.
struct Interleaved {
  const double* left;
  const double* centre;
  const double* right;
  const double* multiplier;
  const double* diagonal;
  const double* upper;
  double first_lower;
  double* d;
  double* T;
};

// advance's statements for K columns, each statement for every column
// before the next; K known to the compiler, so that it keeps the columns in
// registers and unrolls.
template <std::size_t K>
void advance_interleaved(const Interleaved* columns, int N, double top, double bottom) {
  std::array<Interleaved, K> c;
  std::copy_n(columns, K, c.begin());
  for (const Interleaved& x : c) {
    x.d[1] = -x.left[1] * x.T[0] + x.centre[1] * x.T[1] - x.right[1] * x.T[2];
    x.d[1] = x.d[1] - x.first_lower * top;
  }
  for (int i = 2; i < N; ++i) {
    for (const Interleaved& x : c) {
      x.d[i] = -x.left[i] * x.T[i - 1] + x.centre[i] * x.T[i] - x.right[i] * x.T[i + 1];
      x.d[i] = x.d[i] - x.multiplier[i - 1] * x.d[i - 1];
    }
  }
  for (const Interleaved& x : c) {
    if (N > 1) x.d[N] = -x.left[N] * x.T[N - 1] + x.centre[N] * x.T[N] - x.right[N] * x.T[N + 1];
    x.d[N] = x.d[N] - x.upper[N] * bottom;
    if (N > 1) x.d[N] = x.d[N] - x.multiplier[N - 1] * x.d[N - 1];
    x.T[0] = top;
    x.T[N + 1] = bottom;
    x.T[N] = x.d[N] / x.diagonal[N];
  }
  for (int i = N - 1; i >= 1; --i) {
    for (const Interleaved& x : c) x.T[i] = (x.d[i] - x.upper[i] * x.T[i + 1]) / x.diagonal[i];
  }
}

// Columns interleaved at once: enough to fill the processor's pipelines,
// few enough for its registers.
constexpr std::size_t most_interleaved = 4;

}  // namespace

void FactoredStep::advance_together(std::span<FactoredStep* const> steps,
                                    std::span<double* const> T, double top, double bottom) {
  for (std::size_t from = 0; from < steps.size(); from += most_interleaved) {
    const std::size_t K = std::min(most_interleaved, steps.size() - from);
    if (K == 1) {
      steps[from]->advance(T[from], top, bottom);
      continue;
    }
    std::array<Interleaved, most_interleaved> c{};
    for (std::size_t k = 0; k < K; ++k) {
      FactoredStep& s = *steps[from + k];
      c[k] = {s.left_.data(),       s.centre_.data(),   s.right_.data(),
              s.multiplier_.data(), s.diagonal_.data(), s.upper_.data(),
              s.first_lower_,       s.d_.data(),        T[from + k]};
    }
    const int N = steps[from]->N_;
    if (K == 2) advance_interleaved<2>(c.data(), N, top, bottom);
    if (K == 3) advance_interleaved<3>(c.data(), N, top, bottom);
    if (K == 4) advance_interleaved<4>(c.data(), N, top, bottom);
  }
}
