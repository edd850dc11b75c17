/*
 * Chains the closed-form helpers for one soil: diffusivity sets the damping depth, and the swing
 * and lag at the table depth follow from that.
 */
#include "studies/soils.hpp"

#include "model/standard_case.hpp"
#include "model/waves.hpp"

SoilWave soil_wave(const Soil& soil) {
  SoilWave wave;
  wave.diffusivity = thermal_diffusivity(soil.conductivity, soil.capacity);
  wave.zd = damping_depth(wave.diffusivity, standard::omega);
  wave.amplitude_10 = wave_amplitude(standard::surface_swing_C, soil_table_depth_cm, wave.zd);
  wave.lag_10 = wave_lag(soil_table_depth_cm, wave.zd, standard::omega);
  return wave;
}
