// A measured record: soil temperatures at several depths over time, as a
// station's loggers write them, read from one or more files.
//
// Units: depth in cm, time in h, temperature in °C.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// Where a value was read: its file (an index into Record::files) and line;
// line 0 where it was not read from a file.
struct ValueSource {
  std::uint32_t file = 0;
  std::uint32_t line = 0;
};

// One sensor's series: a value (°C) per time of the record, NaN where it is
// missing.
struct Sensor {
  std::string name;  // as the file names it: "T5cm", "SOIL_TEMP_5", "10"
  double depth_cm = 0;
  std::vector<double> values;
  std::vector<ValueSource> sources = {};  // one per value when read from files, else empty
};

// Times in hours, strictly increasing: since 1970-01-01 00:00 of the
// record's own clock when it had dates (dated), else as the file wrote them.
struct Record {
  std::vector<std::string> files;  // where it was read from
  std::string layout;              // "wide", "tidy", "toa5", "logger" or "uscrn": of the first file
  bool dated = false;
  std::vector<double> times_h;
  std::vector<Sensor> sensors;  // ordered by depth, shallowest first
  std::string station;          // as the files name it, "" when they do not
  // Where the files say the station is (decimal degrees, east positive);
  // empty when they do not, or when joined files disagree.
  std::optional<double> latitude_deg;
  std::optional<double> longitude_deg;
  // The clock of the times: "UTC+02:00", "local standard time (UTC-06:00)",
  // or "" when no file states it.
  std::string clock;
  std::optional<int> utc_offset_min;  // the clock's offset when stated, in minutes

  std::size_t size() const { return times_h.size(); }

  // "file:line" of sensor's value at sample i; "" where it is not known.
  std::string source(std::size_t sensor, std::size_t i) const;
};

// Input a user can meet that the command refuses: the text is one line
// naming the file (and the line and column for data) and the reason.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "<file>, line <line>, column <column>: <reason>" (line or column left out
// when 0).
std::string place_message(const std::string& file, std::size_t line, std::size_t column,
                          const std::string& reason);
