// A record whose soil is known exactly: the periodic state of conduction
// with a vertical thermal velocity under a surface wave, read by sensors
// with the errors loggers have.
//
// The surface is a sum of harmonics (the daily wave, and with weather the
// slow swings of its size and of the daily mean), and each harmonic of
// frequency f travels down as exp(−a·z)·cos(f·t − b·z) with κ·k² + v·k = i·f
// for k = a + ib: the record is the exact solution under that surface, with
// no grid and no time step, however the swing changes from day to day.
//
// Units: depth in cm, time in h, temperature in °C, κ in cm²/h, v in cm/h
// (downward positive).
#pragma once

#include <string>
#include <vector>

#include "field/period.hpp"

struct RecordRecipe {
  double kappa = 6;
  double velocity = 0;
  double period_h = 24;
  std::vector<double> depths_cm = {5, 10, 20, 30};
  double days = 14;
  double interval_h = 1;
  double mean_C = 15;
  double amplitude_C = 8;        // of the surface's daily wave
  double peak_h = 0;             // its cosine's maximum at the surface, hours after t = 0
  double warming_C_per_day = 0;  // every sensor alike
  // Weather: the daily swing's relative standard deviation from day to day,
  // and the daily mean's (°C), each made of six slow harmonics of periods
  // from 2 to 12 days.
  double swing_change = 0;
  double mean_change_C = 0;
  // Sensor errors, each sensor its own.
  double white_C = 0;          // independent from sample to sample
  double ar_C = 0;             // AR(1) noise of this standard deviation …
  double ar_rho = 0.9;         // … correlated this much from sample to sample
  double drift_C_per_day = 0;  // standard deviation of each sensor's drift rate
  unsigned seed = 1;
};

// The record of recipe, times from 0 on, every sensor named "T"; the top the
// shallowest, the bottom the deepest. The white noise is drawn sample by
// sample, the sensors in depth order within a sample, from std::mt19937
// seeded with seed (so that a record made before weather and the other
// errors existed is made again to the bit); the rest from a second stream.
FieldPeriod synthetic_record(const RecordRecipe& recipe);

// Where a synthetic USCRN station is: its number (WBANNO) and coordinates,
// and the local standard time of the record's hour 0.
struct UscrnStation {
  int wbanno = 99999;
  double longitude_deg = 0;
  double latitude_deg = 0;
  int year = 2016;
  unsigned month = 6;
  unsigned day = 1;
};

// period as an hourly02 file of the US Climate Reference Network: a line of
// 38 fields an hour, no header, the soil temperatures (two decimals) at 5,
// 10, 20, 50 and 100 cm in fields 34 to 38, -9999 for a sensor the record
// does not have; the other measurements missing (-9999 or -99999).
std::string uscrn_text(const FieldPeriod& period, const UscrnStation& station);

// One station of a synthetic network: where it is and its soil's record.
struct NetworkStation {
  UscrnStation station;
  RecordRecipe recipe;
};

// count stations of days of hourly readings at USCRN's five depths, each its
// own κ (from 3 to 8.5 cm²/h, station by station), weather and sensor
// noise, spread over a grid of coordinates; station k is WBANNO 90001 + k.
std::vector<NetworkStation> synthetic_network(std::size_t count, double days);
