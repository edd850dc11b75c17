// The classical estimates of diffusivity from the wave at two depths Δz
// apart: its damping, its delay, and both at once with water moving.
//
// Units: depth in cm, time in h, κ in cm²/h, v in cm/h (downward positive),
// ω in 1/h.
#pragma once

#include <optional>

// The phase difference lower − upper taken into (−π, π]: positive when the
// lower sensor's wave comes later, as a wave travelling down does.
double phase_delay(double upper_phase, double lower_phase);

// κ = ω·Δz² / (2·ln²(A₁/A₂)); nothing unless A₁ > A₂ > 0.
std::optional<double> amplitude_diffusivity(double omega, double dz, double upper_amplitude,
                                            double lower_amplitude);

// κ = ω·Δz² / (2·Δφ²), Δφ in (0, π].
double phase_diffusivity(double omega, double dz, double delay);

struct Transport {
  double kappa = 0;     // cm²/h
  double velocity = 0;  // cm/h, downward positive
};

// Conduction with a vertical thermal velocity, from a = ln(A₁/A₂) and b = Δφ:
// κ = ω·Δz²·a/(b·(a² + b²)), v = (ω·Δz/b)·(b² − a²)/(a² + b²); nothing
// unless A₁ > A₂ > 0.
std::optional<Transport> amplitude_phase_transport(double omega, double dz, double upper_amplitude,
                                                   double lower_amplitude, double delay);

// How the periodic wave of ω fades and lags with depth in a soil of κ and v:
// T = mean + A·exp(−damping·z)·cos(ω·t − delay·z), from κ·k² + v·k = iω.
struct WaveNumbers {
  double damping = 0;  // 1/cm
  double delay = 0;    // radians per cm
};
WaveNumbers wave_numbers(double kappa, double velocity, double omega);
