// What an estimate carries besides its value: its 95 % interval and the
// words it carries when it is not sound, one vocabulary for estimates.csv,
// the console and the picture; and the choices of the data checks and of
// frozen ground.
#pragma once

#include <cmath>
#include <limits>
#include <string>

#include "model/choices.hpp"

// A 95 % interval; NaN at both ends where it cannot be had.
struct Interval {
  double low = std::numeric_limits<double>::quiet_NaN();
  double high = std::numeric_limits<double>::quiet_NaN();

  bool known() const { return std::isfinite(low) && std::isfinite(high); }
};

// Each a bit of an estimate's flags; none set: the estimate is sound.
enum class Flag : unsigned {
  low_signal = 1u << 0,     // the wave (or the lag, or the damping) is not clearly above the noise
  at_bound = 1u << 1,       // the search stopped at a bound of its range
  short_window = 1u << 2,   // less than one period of the wave, or too few samples
  not_converged = 1u << 3,  // the grid rule or the optimiser did not converge
  frozen = 1u << 4,         // readings at or below --frozen-below in the window
  implausible = 1u << 5,    // outside the apparent diffusivities soils have
  suspect_data = 1u << 6,   // values the data checks flagged (--qc flag) in the window
  not_downward = 1u << 7,   // the wave does not fade with depth or does not arrive later below
  no_interval = 1u << 8,    // too few neighbouring windows to measure a short window's scatter
};

// In the order they are written.
inline constexpr ChoiceName<Flag> flag_names[] = {
    {Flag::low_signal, "low-signal"},
    {Flag::at_bound, "at-bound"},
    {Flag::short_window, "short-window"},
    {Flag::not_converged, "not-converged"},
    {Flag::frozen, "frozen"},
    {Flag::implausible, "implausible"},
    {Flag::suspect_data, "suspect-data"},
    {Flag::not_downward, "not-downward"},
    {Flag::no_interval, "no-interval"},
};

using Flags = unsigned;

constexpr Flags flag_bit(Flag flag) {
  return static_cast<Flags>(flag);
}

constexpr bool has_flag(Flags flags, Flag flag) {
  return (flags & flag_bit(flag)) != 0;
}

// "low-signal;frozen"; "" for none.
inline std::string flags_text(Flags flags) {
  std::string text;
  for (const auto& [flag, name] : flag_names) {
    if (!has_flag(flags, flag)) continue;
    if (!text.empty()) text += ';';
    text += name;
  }
  return text;
}

// The apparent diffusivities soils have, cm²/h: from below the driest peat
// (about 0.1·10⁻⁶ m²/s, 0.36 cm²/h) to about three times the wettest sand
// and ice-rich ground (about 1·10⁻⁶ m²/s, 36 cm²/h), room left for the heat
// that moving water carries.
inline constexpr double plausible_kappa_low = 0.3;
inline constexpr double plausible_kappa_high = 100;

// The smallest daily amplitude (°C) a pair's formulas or a window's model
// rest on. Soil sensors read to 0.01–0.03 °C, but a logger's own daily
// artefact (its reference and cables warming with the day) is about 0.1 °C,
// seen at sensors no daily wave reaches: under twice that, the artefact may
// be the wave.
inline constexpr double amplitude_floor_C = 0.2;

// The largest whole-period thermal velocity (cm/h) water moving through a
// soil sustains: v = q·C_water/C, with C_water/C from 1.4 to 3, and the
// sustained vertical water flux q of a soil at most about 0.1 cm/h (2.4 cm
// of water a day: heavy irrigation or ponded percolation downward; upward,
// evaporation fed by capillary rise, at most about 1 cm a day).
inline constexpr double plausible_velocity = 0.3;

// --qc: what the data checks do with a value that fails.
enum class QcMode { drop, flag, off };
inline constexpr ChoiceName<QcMode> qc_names[] = {
    {QcMode::drop, "drop"},
    {QcMode::flag, "flag"},
    {QcMode::off, "off"},
};

// --frozen: whether the whole-period estimates leave frozen stretches out,
// keep them under conduction alone, or run the model through them with the
// latent heat of the soil's water (--water).
enum class FrozenMode { exclude, keep, model };
inline constexpr ChoiceName<FrozenMode> frozen_names[] = {
    {FrozenMode::exclude, "exclude"},
    {FrozenMode::keep, "keep"},
    {FrozenMode::model, "model"},
};
