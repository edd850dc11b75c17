// The harmonic of one period in a sensor's series: least squares of a mean,
// a linear trend and the cosine and sine of the period (Eigen), so that a
// slow warming over the window does not leak into the wave.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

// T(t) ≈ mean + trend·(t − middle) + amplitude·cos(ω·(t − origin) − phase):
// the wave peaks at t = origin + phase/ω.
struct Harmonic {
  std::size_t samples = 0;  // values used (missing ones left out)
  double mean = 0;          // at the middle of the window (°C)
  double amplitude = 0;     // °C
  double phase = 0;         // radians, in (−π, π]
};

// The harmonic of period_h (h) in values at times (NaN values left out),
// with phases counted from origin_h and the mean at middle_h; nothing when
// fewer than min_samples values are there (or fewer than the four unknowns).
// The waves of other_periods_h are fitted beside it, so that one the window
// does not hold a whole number of (a year's window over a daily wave of
// 24.012 h) does not leak into it; where the samples cannot tell them apart,
// the harmonic is fitted without them.
std::optional<Harmonic> fit_harmonic(std::span<const double> times_h,
                                     std::span<const double> values, double period_h,
                                     double origin_h, double middle_h, std::size_t min_samples,
                                     std::span<const double> other_periods_h = {});
