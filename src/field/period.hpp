// The part of a record that a fit uses: the period cut by --from and --to,
// the sensors kept by --depths, and the two that drive the model.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "field/record.hpp"

// What the command line asks of the record; times as the user wrote them.
struct PeriodRequest {
  std::string from;              // --from: inclusive, "" for the record's start
  std::string to;                // --to: exclusive, "" for its end
  std::vector<double> depths;    // --depths: empty for every sensor
  std::optional<double> top;     // --top CM
  std::optional<double> bottom;  // --bottom CM
};

// The chosen part of a record.
struct FieldPeriod {
  Record record;                    // the period's samples, the kept sensors with data there
  std::size_t top = 0;              // index of the top sensor in record.sensors
  std::size_t bottom = 0;           // index of the bottom sensor
  std::vector<std::string> unused;  // kept sensors left out for lack of data, by name
};

// The record's files for a message: "a.csv", "a.csv, b.csv", "a.csv and 9 more".
std::string files_named(const Record& record);

// A time given on the command line (option names it in messages), in the
// record's kind: a date for a dated record, hours otherwise.
double option_time(const Record& record, const std::string& option, const std::string& text);

// The samples of record with from <= time < to, all sensors.
Record cut_record(const Record& record, double from_h, double to_h);

// Cuts and chooses as asked. Throws InputError for an empty period, an
// unknown --depths, --top or --bottom sensor, --top not above --bottom, or
// fewer than two sensors with data in the period.
FieldPeriod choose_period(const Record& record, const PeriodRequest& request);
