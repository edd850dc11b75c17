// The formulas' estimates between two sensors with their evidence: the
// harmonic regression's covariance at both sensors (their residuals
// correlated in time and with each other) carried through each formula to a
// 95 % interval, and the flag where the wave, its damping or its lag is not
// clearly above the noise.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "fit/evidence.hpp"
#include "model/harmonics.hpp"

// One sensor's wave in a window and what its uncertainty needs.
struct WaveEvidence {
  std::optional<Harmonic> harmonic;  // the estimate itself: fit_harmonic's
  Flags missing = 0;                 // why there is none: short-window or low-signal
  // After the mean and the trend are taken out of the cosine and the sine
  // (which leaves their coefficients as they are): each sample's score of
  // the two (regressor × residual; 0 where the value is missing) and the
  // inverse of their normal matrix, [cc, cs, ss].
  std::vector<double> score_cos;
  std::vector<double> score_sin;
  double inverse[3] = {0, 0, 0};
  double amplitude_se = 0;  // °C, from this sensor alone
};

// The harmonic of period_h in values at times (as fit_harmonic), with its
// evidence.
WaveEvidence wave_evidence(std::span<const double> times_h, std::span<const double> values,
                           double period_h, double origin_h, double middle_h,
                           std::size_t min_samples);

// One formula's estimate; NaN where it has none.
struct FormulaEstimate {
  double kappa = std::numeric_limits<double>::quiet_NaN();     // cm²/h
  double velocity = std::numeric_limits<double>::quiet_NaN();  // cm/h, amplitude-phase only
  Interval kappa_range;
  Interval velocity_range;
  Flags flags = 0;
  std::size_t samples = 0;  // times both sensors' harmonics stand on, the fewer
  double kappa_se = std::numeric_limits<double>::quiet_NaN();     // by the delta method
  double velocity_se = std::numeric_limits<double>::quiet_NaN();  // amplitude-phase only
};

struct PairEstimates {
  FormulaEstimate amplitude;
  FormulaEstimate phase;
  FormulaEstimate amplitude_phase;
};

// The three formulas between upper and lower (dz cm apart) at ω (1/h);
// none, flagged not-downward, where the wave does not fade from upper to
// lower or does not arrive later there.
PairEstimates pair_estimates(const WaveEvidence& upper, const WaveEvidence& lower, double omega,
                             double dz);
