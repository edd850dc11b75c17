/*
 * Checks the reader of the exchange's two text files, the table of 14 depths and the one-line
 * model time. Good input comes from the project's own formatters, so reader and writer are held to
 * each other, and most bad tables are that good table with one line swapped. A parser returns
 * something false on success, else an error with a line number and a description, and a failed
 * parse must leave no half-filled result behind. The last tests cover reading from disk under a
 * size limit and the wording of an error for the user.
 */
#include "viewer/exchange_parse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "model/grid.hpp"
#include "model/standard_case.hpp"
#include "support/process_helpers.hpp"

namespace {

// A well-formed temperature file as the simulation writes it.
std::string good_csv() {
  // Indices 0 to 16, two more than the 15 given to the formatter; the file's 14 rows hold indices
  // 1 to 14.
  std::vector<double> T(17), Ta(17);
  for (int i = 0; i < 17; ++i) {
    // Row 1 of the file thus holds 20.5 and 20.25, row 14 holds 27 and 26.75.
    T[i] = 20.0 + 0.5 * i;
    Ta[i] = 19.75 + 0.5 * i;
  }
  return format_temperature_csv(T.data(), Ta.data(), 15);
}

// good_csv with line number `line` (1-based) replaced by `text`.
std::string with_line(int line, const std::string& text) {
  std::string csv = good_csv();
  std::size_t start = 0;
  for (int i = 1; i < line; ++i) {
    start = csv.find('\n', start) + 1;
  }
  // The line feed itself stays, so an empty text leaves a blank line and the line count does not
  // change.
  const std::size_t end = csv.find('\n', start);
  return csv.replace(start, end - start, text);
}

TEST(ParseTemperatureCsv, ReadsTheSimulationsOwnFormatBackExactly) {
  std::vector<double> T(17), Ta(17);
  for (int i = 0; i < 17; ++i) {
    T[i] = 10.0 + std::sqrt(static_cast<double>(i)) * 3.3;
    Ta[i] = 30.0 - std::cbrt(static_cast<double>(i)) * 2.1;
  }
  std::vector<ProfileRow> rows;
  // An assertion, since the rows are indexed below and a failed parse leaves none.
  ASSERT_FALSE(parse_temperature_csv(format_temperature_csv(T.data(), Ta.data(), 15), rows));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(profile_rows));
  for (int i = 1; i <= profile_rows; ++i) {
    const auto& row = rows[static_cast<std::size_t>(i - 1)];
    EXPECT_EQ(row.depth_cm, node_depth(i, standard::dz_cm));
    // Six significant digits, as the file holds them.
    EXPECT_NEAR(row.numerical_C, T[i], 5e-6 * std::fabs(T[i]));
    // 5e-6 is the worst relative error of six digits: at 1.00000 half a unit of the last digit is
    // 0.000005. Row 1 holds 30 - 2.1 = 27.9 here and may be off by about 0.00014.
    EXPECT_NEAR(row.closed_form_C, Ta[i], 5e-6 * std::fabs(Ta[i]));
  }
}

TEST(ParseTemperatureCsv, AcceptsHarmlessVariationsOfTheFormat) {
  std::string no_final_feed = good_csv();
  no_final_feed.pop_back();
  std::string dos;
  for (const char c : good_csv()) {
    if (c == '\n') {
      dos += '\r';
    }
    dos += c;
  }
  for (const std::string& text :
       {no_final_feed, dos, with_line(1, "1,20,19.75"), with_line(1, "  1 ,\t2.0e1 , 19.75  "),
        // The project's one number grammar takes a plus sign.
        with_line(1, "+1, +20, 19.75")}) {
    std::vector<ProfileRow> rows;
    const auto error = parse_temperature_csv(text, rows);
    // The message is built only when the expectation fails, so error is dereferenced only when
    // there is one.
    EXPECT_FALSE(error) << error->what << "\nfor:\n" << text;
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(profile_rows));
  }
}

// One bad input with the error it must give, for tables and model times alike. The text is a
// std::string because one case holds a null byte.
struct BadCase {
  const char* name;
  std::string text;
  int line;             // expected line of the error, 0 for the whole file
  const char* message;  // expected to appear in the description
};

TEST(ParseTemperatureCsv, RejectsMalformedTextNamingLineAndFault) {
  std::string thirteen = good_csv();
  thirteen.erase(thirteen.rfind('\n', thirteen.size() - 2) + 1);
  const BadCase cases[] = {
      {"empty", "", 0, "file is empty"},
      {"13 lines", thirteen, 0, "expected 14 lines, found 13"},
      {"15 lines", good_csv() + "29, 20, 20\n", 0, "expected 14 lines, found 15"},
      {"blank line", with_line(4, ""), 4, "expected 3 fields, found 1"},
      {"two fields", with_line(3, "5, 20.1"), 3, "expected 3 fields, found 2"},
      {"four fields", with_line(3, "5, 20.1, 20.2, 7"), 3, "expected 3 fields, found 4"},
      {"empty field", with_line(2, "3, , 20"), 2, "numerical temperature: empty field"},
      {"word", with_line(2, "3, abc, 20"), 2, "numerical temperature: \"abc\" is not a number"},
      {"trailing junk", with_line(2, "3, 20.5x, 20"), 2, "\"20.5x\" is not a number"},
      {"nan", with_line(5, "9, 20, nan"), 5, "closed-form temperature: \"nan\" is not a finite"},
      {"infinity", with_line(5, "9, -inf, 20"), 5, "\"-inf\" is not a finite number"},
      {"overflow", with_line(5, "9, 1e999, 20"), 5, "\"1e999\" is out of range"},
      {"hex", with_line(5, "9, 0x14, 20"), 5, "\"0x14\" is not a number"},
      {"control byte",
       with_line(6, std::string("11, 2\0"
                                "1, 20",
                                11)),
       6, "\"2?1\" is not a number"},
      {"depth repeats", with_line(6, "9, 20, 20"), 6, "depth \"9\" cm is out of order"},
      {"depth goes up", with_line(2, "0.5, 20, 20"), 2, "depth \"0.5\" cm is out of order"},
      {"long depth", with_line(3, std::string(200, '9') + ", 20, 20"), 3,
       "depth \"999999999999999999999999...\" cm is outside the column"},
      {"depth negative", with_line(1, "-1, 20, 20"), 1, "outside the column"},
      {"depth beyond column", with_line(14, "31, 20, 20"), 14, "outside the column"},
      {"long line", with_line(7, "13, 20, 20" + std::string(300, ' ')), 7,
       "line longer than 256 bytes"},
      {"long file", good_csv() + std::string(9000, '\n'), 0, "longer than 8192 bytes"},
  };
  for (const auto& c : cases) {
    std::vector<ProfileRow> rows;
    const auto error = parse_temperature_csv(c.text, rows);
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->line, c.line) << c.name << ": " << error->what;
    EXPECT_NE(error->what.find(c.message), std::string::npos)
        << c.name << ": got \"" << error->what << "\"";
    EXPECT_TRUE(rows.empty()) << c.name << ": rows filled despite the error";
  }
}

TEST(ParseModelTime, ReadsTheSimulationsFormatWithOrWithoutLineFeed) {
  for (const double time : {0.566667, 72.5333, 1e-7, 123456.0}) {
    double parsed = -1;
    ASSERT_FALSE(parse_model_time(format_model_time(time), parsed));
    EXPECT_NEAR(parsed, time, 5e-6 * time);
    ASSERT_FALSE(parse_model_time(format_model_time(time) + "\n", parsed));
    EXPECT_NEAR(parsed, time, 5e-6 * time);
  }
}

TEST(ParseModelTime, RejectsMalformedText) {
  const BadCase cases[] = {
      {"empty", "", 0, "file is empty"},
      {"only a line feed", "\n", 1, "model time: empty field"},
      {"two lines", "1.5\n2.5", 0, "expected one line with the model time, found 2"},
      {"word", "later", 1, "model time: \"later\" is not a number"},
      {"two numbers", "1.5 2.5", 1, "\"1.5 2.5\" is not a number"},
      {"nan", "nan", 1, "is not a finite number"},
      {"long", std::string(300, '1'), 1, "line longer than 256 bytes"},
  };
  for (const auto& c : cases) {
    double time = -1;
    const auto error = parse_model_time(c.text, time);
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->line, c.line) << c.name;
    EXPECT_NE(error->what.find(c.message), std::string::npos)
        << c.name << ": got \"" << error->what << "\"";
    // The caller's value is left as it was, so a bad message cannot pass for a time.
    EXPECT_EQ(time, -1) << c.name;
  }
}

TEST(ReadExchangeFile, ReportsMissingUnreadableAndOverlongFiles) {
  const TempDir dir;
  std::string text = "untouched";
  const auto missing = read_exchange_file((dir.path / "absent").string(), text);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->what, "cannot open: No such file or directory");

  // On Linux a directory can be opened for reading and only the read fails, hence the other
  // wording than for the absent file.
  const auto directory = read_exchange_file(dir.path.string(), text);
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->what, "cannot read: Is a directory");

  write_file(dir.path / "big", std::string(max_file_bytes + 1, 'x'));
  const auto big = read_exchange_file((dir.path / "big").string(), text);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->what, "longer than 8192 bytes");
  EXPECT_EQ(text, "untouched");

  // The limit itself is allowed: 8192 bytes are read, 8193 were refused above.
  write_file(dir.path / "fits", std::string(max_file_bytes, 'x'));
  EXPECT_FALSE(read_exchange_file((dir.path / "fits").string(), text));
  EXPECT_EQ(text.size(), max_file_bytes);
}

TEST(DescribeError, NamesFileAndLine) {
  EXPECT_EQ(describe_error("run/Soil Temperature.csv", {3, "expected 3 fields, found 2"}),
            "run/Soil Temperature.csv:3: expected 3 fields, found 2");
  EXPECT_EQ(describe_error("Plotwatch.msg", {0, "file is empty"}), "Plotwatch.msg: file is empty");
}

}  // namespace
