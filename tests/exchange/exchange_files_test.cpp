/*
 * These tests compare the text written for the exchange files with what a default output stream
 * gives, and fix which nodes the temperature lines cover.
 */
#include "exchange/exchange_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace {

// The files must read exactly as the standard stream's default format would
// write the numbers, whatever their size.
TEST(ExchangeFormat, NumbersReadAsTheStreamsDefaultFormat) {
  // The default is six significant digits: 9.9999996 rounds up to 10, 0.0001 stays fixed while
  // 1e-5 turns to 1e-05, and -0.0 keeps its sign.
  const double values[] = {17.0 / 30.0,
                           128 * (17.0 / 30.0),
                           1.0,
                           27.0,
                           20.38204,
                           -3.25,
                           0.0001,
                           1e-5,
                           1e-7,
                           123456.5,
                           1234567.0,
                           1e21,
                           -0.0,
                           0.0,
                           9.9999996,
                           std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (const double value : values) {
    std::ostringstream stream;
    stream << value;
    EXPECT_EQ(format_model_time(value), stream.str()) << value;
  }
}

TEST(ExchangeFormat, CsvHasOneLineForEachInteriorNodeButTheDeepest) {
  // With three interior nodes, nodes 1 and 2 are written, labelled 1 and 3. The 99 marks node 3,
  // so it would show if written.
  const double T[] = {0, 18.5, 17.25, 99, 0};
  const double Ta[] = {0, 18.0, 17.0, 99, 0};
  EXPECT_EQ(format_temperature_csv(T, Ta, 3), "1, 18.5, 18\n3, 17.25, 17\n");
  EXPECT_EQ(format_temperature_csv(T, Ta, 1), "");
}

}  // namespace
