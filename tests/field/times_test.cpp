#include "field/times.hpp"

#include <date/date.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

namespace {

// The date library's own formatting, which iso_time writes without streams.
std::string by_the_library(double hours) {
  const auto seconds = std::chrono::seconds{std::llround(hours * 3600.0)};
  const date::sys_seconds when{seconds};
  return date::format(seconds.count() % 60 == 0 ? "%Y-%m-%dT%H:%M" : "%Y-%m-%dT%H:%M:%S", when);
}

// Every hour of 2016 and 2017 (a leap day, the turns of month and year),
// times with seconds, before 1970, before year 0 and past 9999.
TEST(IsoTime, WritesWhatTheDateLibraryWrites) {
  const double y2016 = 16801 * 24.0;  // 2016-01-01T00:00
  for (int h = 0; h < 2 * 8784; ++h) {
    ASSERT_EQ(iso_time(y2016 + h), by_the_library(y2016 + h)) << h;
  }
  for (const double hours :
       {0.0, -1.0, -0.5, 1.0 / 3600, 13.25 + 7.0 / 3600, -24.0 * 365 * 100, -24.0 * 719528,
        -24.0 * 719893 - 1.5, 24.0 * 2932897, 24.0 * 2932897 + 1.0 / 60}) {
    EXPECT_EQ(iso_time(hours), by_the_library(hours)) << hours;
  }
  EXPECT_EQ(iso_time(y2016 + 60 * 24 - 1), "2016-02-29T23:00");
}

}  // namespace
