// The exact periodic state of a lab case: what the column settles into once
// its start is forgotten. Waves add up, so the surface's mean, its daily wave
// and its yearly wave are solved one by one. In each layer a wave of angular
// frequency ω is A·e^(−γz) + B·e^(γz) with γ = √(iω/κ); temperature and heat
// flux λ·∂T/∂z match at every face between layers; below, the deepest soil
// goes on for ever, or no heat crosses the bottom face, or the face is held
// (the waves vanish there and the mean runs straight, bent at each face, to
// the held temperature).
//
// Units: cm, h, °C, J/(cm³·K), J/(cm·h·K).
#pragma once

#include <complex>
#include <vector>

#include "model/choices.hpp"
#include "model/soil.hpp"
#include "model/standard_case.hpp"
#include "model/waves.hpp"

// The surface temperature: mean + swing·sin(ω·t)
//                          + annual_swing·cos(2π·(t − annual_peak_h)/8766).
// The defaults are soiltemp's surface.
struct Surface {
  double mean_C = standard::surface_mean_C;    // mean temperature (°C)
  double swing_C = standard::surface_swing_C;  // half the daily range (°C)
  double omega = standard::omega;              // angular frequency of the daily wave (1/h)
  double annual_swing_C = 0;                   // half the yearly range (°C)
  double annual_peak_h = 0;                    // a time at which the yearly wave peaks (h)
};

// A column: its layers, shallowest first, and its bottom.
struct LayeredColumn {
  std::vector<SoilLayer> layers;          // at least one, the first with top_cm = 0
  double bottom_cm = 0;                   // depth of the bottom face (cm)
  BottomKind bottom = BottomKind::given;  // given: the deepest soil goes on for ever
  double bottom_C = 0;                    // the held temperature (°C), for BottomKind::fixed
};

// One wave's solution: per layer, W(z) = a·e^(−γ(z − top)) + b·e^(γ(z − base)),
// with base the layer's lower face (its top for the deepest layer of a deep
// soil, where b = 0), so that no exponential grows within its layer.
struct WaveState {
  double omega = 0;                         // angular frequency (1/h)
  std::vector<std::complex<double>> a, b;   // coefficients per layer
  std::vector<std::complex<double>> gamma;  // √(iω/κ) per layer (1/cm)
};

// Everything needed to evaluate the periodic state anywhere.
struct PeriodicState {
  LayeredColumn column;
  Surface surface;
  std::vector<WaveState> waves;  // the daily wave, then the yearly one when it swings
  double mean_flux = 0;  // the mean part's steady flux λ·∂T/∂z (J/(cm²·h)), fixed bottom
};

// Solves the waves of a column under a surface.
PeriodicState periodic_state(const LayeredColumn& column, const Surface& surface);

// The layer holding depth z: the deepest whose top is at or above it (the
// first for z above the surface, the deepest for z below the bottom).
std::size_t layer_at(const LayeredColumn& column, double z);

// The periodic state's temperature (°C) at depth z (cm) and time (h). For
// one deep uniform soil it is mean + swing·e^(−z/zd)·sin(ω·t − z/zd) (plus the
// yearly wave), computed in exactly that order.
double periodic_temperature(const PeriodicState& state, double z, double time);

// Its heat flux density λ·∂T/∂z (J/(cm²·h)) at depth z and time, taken
// within the layer layer_at(z) (or within `layer` when given, for a face).
double periodic_flux(const PeriodicState& state, double z, double time, std::size_t layer);
