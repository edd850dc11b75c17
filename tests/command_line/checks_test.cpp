/*
 * These tests pin down how number options are read and how the option checks word a refusal. Each
 * test walks a table of inputs, hands each text to the parser or validator, and prints the quoted
 * text when a row fails, so blanks and empty strings stay visible.
 */
#include "command_line/checks.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The one number grammar of both programs: finite decimal numbers, a
// leading + allowed; nothing that merely starts like a number.
TEST(NumberGrammar, FiniteDecimalNumbersOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  // 1e999 fits the grammar but overflows a double, so it is refused instead of becoming infinity.
  const Case cases[] = {
      {"2.5", 2.5},           {"+1", 1.0},
      {"-0.1", -0.1},         {"1e-3", 0.001},
      {"1E3", 1000.0},        {".5", 0.5},
      {"nan", std::nullopt},  {"inf", std::nullopt},
      {"-inf", std::nullopt}, {"1e999", std::nullopt},
      {"0x10", std::nullopt}, {"+-1", std::nullopt},
      {"+", std::nullopt},    {"", std::nullopt},
      {" 1", std::nullopt},   {"1 ", std::nullopt},
      {"1,5", std::nullopt},  {"2cm", std::nullopt},
  };
  for (const Case& c : cases) {
    // Compares optionals, so a wrong value and a wrong acceptance both fail.
    EXPECT_EQ(read_finite_number(c.text), c.value) << '"' << c.text << '"';
  }
}

// A check says what was given, quoted, and what the option accepts; a list
// names the item at fault.
TEST(Checks, RefuseWithTheValueQuotedAndWhatIsAccepted) {
  struct Case {
    CLI::Validator check;
    std::string text;
    std::string refusal;  // "" when accepted
  };
  // The refusal repeats the text as typed. The trailing comma in "0.5," makes an empty last item,
  // which is refused as "". Minus zero equals zero, so it is not above 0.
  const Case cases[] = {
      {number_from_to(0, 1), "1", ""},
      {number_from_to(0, 1), "+0", ""},
      {number_from_to(0, 1), "1.0001", "\"1.0001\" is not a number from 0 to 1"},
      {number_from_to(0.001, 86400), "0.0004", "\"0.0004\" is not a number from 0.001 to 86400"},
      {number_above_zero(), "1e-300", ""},
      {number_above_zero(), "0", "\"0\" is not a number above 0"},
      {number_above_zero(), "-0", "\"-0\" is not a number above 0"},
      {number_list_from_to(0, 1), "0.5,0.7,1", ""},
      {number_list_from_to(0, 1), "0.5,1.5", "\"1.5\" is not a number from 0 to 1"},
      {number_list_from_to(0, 1), "0.5,", "\"\" is not a number from 0 to 1"},
      {one_of({"a", "b", "c"}, "a letter"), "b", ""},
      {one_of({"a", "b", "c"}, "a letter"), "B", "\"B\" is not a letter: a, b or c"},
      {not_empty("a path"), "", "\"\" is not a path"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.check(c.text), c.refusal) << '"' << c.text << '"';
  }
  EXPECT_EQ(number_list_from_to(0, 1).get_name(),
            "a list of numbers from 0 to 1, separated by commas");
  // The list reader takes the same leading + as the single number.
  EXPECT_EQ(read_number_list("0.5,+0.7,1"), (std::vector<double>{0.5, 0.7, 1.0}));
}

}  // namespace
