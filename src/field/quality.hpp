// Checks of a record's values before any fit: readings no soil thermometer
// in working order gives, a single bad reading between good ones, a sensor
// stuck at one reading; and the readings of frozen (or freezing) ground,
// where latent heat is at work and pure conduction does not hold.
//
// Units: time in h, temperature in °C.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "field/record.hpp"

// The thresholds of the checks.
struct QualityLimits {
  double lowest_C = -60;  // below: out of range
  double highest_C = 70;  // above: out of range
  // A spike jumps out of the series and back by more than this many robust
  // standard deviations of the sensor's roughness around it (each value's
  // distance from the middle of its neighbours, over the 72 samples
  // nearest), and by at least spike_floor_C.
  double spike_deviations = 8;
  double spike_floor_C = 1;
  double stuck_h = 24;  // one reading held this long (from its first sample to past its last)
};

// A reading at or below below_C is frozen ground (or freezing): latent
// heat, not conduction, sets it. The one place the rule is written.
constexpr bool is_frozen(double value_C, double below_C) {
  return value_C <= below_C;
}

// Why a value is listed.
enum class QualityReason { out_of_range, spike, stuck, frozen };

// "out-of-range", "spike", "stuck" or "frozen".
const char* reason_name(QualityReason reason);

struct QualityFinding {
  std::size_t sensor = 0;  // index in the record's sensors
  std::size_t sample = 0;  // index in its times
  double value_C = 0;
  QualityReason reason = QualityReason::out_of_range;
};

// Every value that fails a check, in time order and by depth within a time;
// a value is listed once, for the first check it fails (range, then stuck,
// then spike). A stuck run at or below frozen_below_C is not stuck: ground
// held at its freezing point reads the same for days.
std::vector<QualityFinding> check_values(const Record& record, const QualityLimits& limits,
                                         double frozen_below_C);

// The readings at or below below_C, in time order and by depth within a time.
std::vector<QualityFinding> frozen_readings(const Record& record, double below_C);

// Each finding's value made missing.
void drop_values(Record& record, const std::vector<QualityFinding>& findings);

// How many findings have reason.
std::size_t count_reason(const std::vector<QualityFinding>& findings, QualityReason reason);

// qc.csv's first line: time,depth_cm,value_C,reason,source.
inline constexpr const char* quality_header = "time,depth_cm,value_C,reason,source\n";

// qc.csv's rows of record's findings in time order, by depth within a time;
// the source as file:line.
std::string quality_rows(const Record& record, const std::vector<QualityFinding>& findings);
