// A surface temperature made of harmonics, each carried down exactly: the
// periodic state of conduction with a vertical thermal velocity, a harmonic
// of frequency f travelling as exp(−a·z)·cos(f·t + φ − b·z) with
// κ·k² + v·k = i·f for k = a + ib. What every synthetic record is made of.
//
// Units: depth in cm, time in h, temperature in °C, κ in cm²/h, v in cm/h
// (downward positive), f in 1/h (angular).
#pragma once

#include <cmath>

// One surface harmonic: amplitude·cos(f·t + phase).
struct SurfaceHarmonic {
  double f = 0;
  double amplitude = 0;
  double phase = 0;
};

// How a harmonic fades (a, 1/cm) and lags (b, rad/cm) in the soil; for
// v = 0 in its real form, k = (1 + i)·√(f / 2κ); a constant (f = 0) is the
// same at every depth.
struct Travel {
  double a = 0;
  double b = 0;
};

Travel travel(double kappa, double velocity, double f);

// The harmonic at depth z and time t, given how it travels (down).
inline double harmonic_at(const SurfaceHarmonic& h, const Travel& down, double z, double t) {
  return h.amplitude * std::exp(-down.a * z) * std::cos(h.f * t + h.phase - down.b * z);
}
