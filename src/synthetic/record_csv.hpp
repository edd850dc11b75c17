// A synthetic record written as a measured one: a wide CSV with dates
// ("station,time,T5cm,…", times "2016-06-01 00:00", °C to 0.01), as a
// logger's export would be and as soillab fit reads it.
#pragma once

#include <iosfwd>
#include <string>

#include "field/record.hpp"

// Writes record, its hour 0 at first_day's midnight ("2016-06-01"), every
// row named station.
void write_wide_csv(std::ostream& out, const Record& record, const std::string& station,
                    const std::string& first_day = "2016-06-01");
