/*
 * Runs parse_options on a table of command lines and compares its complaint, then parses one more
 * line to check the stored values.
 */
#include "options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
  std::vector<const char*> args;
  const char* error;  // expected part of the complaint, "" when valid
};

// The 0.0004 s row matters because play_steps rounds the timeout to whole milliseconds: 0.4 ms
// would become 0, while 0.001 s gives 1.
TEST(ParseOptions, AcceptsTheDocumentedFormsAndRejectsTheRest) {
  const OptionCase cases[] = {
      {{}, ""},
      {{"--no-live", "--gif", "--fps", "5", "--timeout=2.5", "--dir", "x"}, ""},
      {{"--attach", "d", "--timeout", "1"}, ""},
      {{"--fps"}, "--fps needs a value"},
      {{"--fps", "0"}, "--fps needs a number"},
      {{"--fps", "fast"}, "--fps needs a number"},
      {{"--timeout", "-1"}, "--timeout needs a number"},
      {{"--timeout", "0.0004"}, "--timeout needs a number of seconds from 0.001"},
      {{"--timeout", "0.001"}, ""},
      {{"--no-live=yes"}, "--no-live takes no value"},
      {{"--dir", ""}, "--dir needs a non-empty path"},
      {{"--attach", "d", "--sim", "s"}, "--attach cannot be combined"},
      {{"--frobnicate"}, "unknown option \"--frobnicate\""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"soilview"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Fresh for each row, so no row sees options set by an earlier one.
    Options options;
    const std::string error = parse_options(static_cast<int>(argv.size()), argv.data(), options);
    if (std::string(c.error).empty()) {
      EXPECT_EQ(error, "") << "for " << (c.args.empty() ? "no options" : c.args[0]);
    } else {
      // Only a fragment has to match, so the rest of the message may change freely.
      EXPECT_NE(error.find(c.error), std::string::npos) << "got \"" << error << "\"";
    }
  }
  // The table never looks at the parsed values; this does, with both the = and the separate-word
  // form.
  Options options;
  const char* argv[] = {"soilview", "--fps=2.5", "--timeout", "7", "--no-live"};
  ASSERT_EQ(parse_options(5, argv, options), "");
  EXPECT_EQ(options.fps, 2.5);
  EXPECT_EQ(options.timeout_s, 7);
  EXPECT_TRUE(options.no_live);
}

}  // namespace
