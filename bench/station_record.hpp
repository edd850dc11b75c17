// A station-year-like record for the fit's benchmarks and tests: hourly
// readings at 14 sensors from 5 to 225 cm of a soil of known κ and v, under
// a surface that changes as weather does (a yearly wave, spells of warm and
// cold days, a daily wave whose size follows the sky), with sensor noise.
// Every component of the surface is a sinusoid carried down exactly (the
// periodic state of κ and v at its own frequency), so the record is the
// conduction-advection equation's own answer, not a model's.
#pragma once

#include <iosfwd>
#include <vector>

struct StationRecordSettings {
  int days = 365;          // from 2016-06-01 00:00, hourly
  double kappa = 5.0;      // cm²/h
  double velocity = 0.02;  // cm/h, downward
  double noise_C = 0.05;   // sensor noise, standard deviation
  unsigned seed = 2016;    // of the weather and the noise
  std::vector<double> depths_cm{5, 10, 15, 20, 30, 40, 50, 60, 75, 100, 125, 150, 175, 225};
};

// Writes the record as a wide CSV with dates (station,time,T5cm,...).
void write_station_record(std::ostream& out, const StationRecordSettings& settings);
