/*
 * Writes a header, then one row per sample, turning hour offsets into dates from the parsed first
 * day.
 */
#include "synthetic/record_csv.hpp"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <stdexcept>

#include "field/times.hpp"

void write_wide_csv(std::ostream& out, const Record& record, const std::string& station,
                    const std::string& first_day) {
  const auto start = parse_time(first_day);
  // A time without a date is refused too, before anything reaches the stream.
  if (!start || !start->dated) throw std::invalid_argument("not a date: " + first_day);
  char cell[64];
  out << "station,time";
  for (const Sensor& sensor : record.sensors) {
    // %g drops trailing zeros: 5.0 gives T5cm, 7.5 gives T7.5cm.
    std::snprintf(cell, sizeof cell, ",T%gcm", sensor.depth_cm);
    out << cell;
  }
  out << '\n';
  for (std::size_t i = 0; i < record.size(); ++i) {
    // ISO 8601 with a space, as loggers write it.
    std::string time = iso_time(start->hours + record.times_h[i]);
    std::replace(time.begin(), time.end(), 'T', ' ');
    out << station << ',' << time;
    for (const Sensor& sensor : record.sensors) {
      // Each sensor needs a value for every time, since i indexes both.
      std::snprintf(cell, sizeof cell, ",%.2f", sensor.values[i]);
      out << cell;
    }
    out << '\n';
  }
}
