// A periodic surface wave in a deep uniform soil: how deep it reaches and how
// late it arrives. The one closed form every other exact solution of the
// model reduces to for a single deep soil.
//
// Units: cm, h, °C, cm²/h.
#pragma once

// Hours in the mean year that the yearly wave takes.
inline constexpr double hours_per_year = 8766.0;

// Thermal diffusivity conductivity/capacity (cm²/h).
double thermal_diffusivity(double conductivity, double capacity);

// Damping depth (cm) of a wave of angular frequency omega (1/h):
// sqrt(2·diffusivity/omega).
double damping_depth(double diffusivity, double omega);

// The angular frequency (1/h) of a wave of period_h hours: 2π/period.
double angular_frequency(double period_h);

// The period (h) of a wave of angular frequency omega (1/h): 2π/omega. For
// soiltemp's ω = 3.14/12 that is 24.012 h, not 24: its own period is
// 2·3.14/ω (standard::period_h).
double wave_period(double omega);

// The swing (°C) about the mean at depth z (cm) of a surface swing:
// swing·exp(−z/zd).
double wave_amplitude(double swing_C, double z, double zd);

// The delay (h) of the wave at depth z behind the surface: (z/zd)/omega.
double wave_lag(double z, double zd, double omega);

// The temperature (°C) at depth z (cm) and time (h) of a deep uniform soil
// whose surface is mean + swing·sin(omega·t): mean + swing·exp(−z/zd)·
// sin(omega·t − z/zd), computed in exactly that order (soiltemp's bits).
double deep_wave_temperature(double mean_C, double swing_C, double omega, double zd, double z,
                             double time_h);
