#include "text/csv_cell.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "field/csv_rows.hpp"

namespace {

// Each text as its cell, and each cell read back by libcsv (the reader of
// soillab fit) as the text it was: a line break of either kind, a quote or
// a comma inside a cell never splits or changes it.
TEST(CsvCell, TextReadsBackAsItWas) {
  const struct {
    std::string text;
    std::string cell;
  } table[] = {
      {"runs/a", "runs/a"},                // plain
      {"", ""},                            // empty
      {"a,b", "\"a,b\""},                  // a comma
      {"say \"x\"", "\"say \"\"x\"\"\""},  // quotes, doubled
      {"one\ntwo", "\"one\ntwo\""},        // a line feed
      {"one\rtwo", "\"one\rtwo\""},        // a carriage return
      {"\"", "\"\"\"\""},                  // a lone quote
  };
  for (const auto& row : table) {
    EXPECT_EQ(csv_text(row.text), row.cell);
    std::vector<std::string> read;
    for_each_csv_row("cells.csv", "before," + csv_text(row.text) + ",after\n",
                     [&](const CsvRow& r) {
                       read = r.fields;
                       return true;
                     });
    EXPECT_EQ(read, (std::vector<std::string>{"before", row.text, "after"})) << row.cell;
  }
}

// Numbers in full; nan and inf, cells without a number, empty.
TEST(CsvCell, NumbersInFullNanAndInfEmpty) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(csv_number(0.1), "0.1");
  EXPECT_EQ(csv_number(0.30000000000000004), "0.30000000000000004");
  EXPECT_EQ(csv_number(-2.5e-7), "-2.5e-07");
  EXPECT_EQ(csv_number(inf), "");
  EXPECT_EQ(csv_number(-inf), "");
  EXPECT_EQ(csv_number(std::numeric_limits<double>::quiet_NaN()), "");
  EXPECT_EQ(csv_number(-std::numeric_limits<double>::quiet_NaN()), "");
}

}  // namespace
