/*
 * Checks how soilview's command line becomes an Options value or a one-line complaint. Each case
 * is put behind a program name, as a real argv would be, and given to parse_options, which returns
 * an empty string when it accepts the line. One test compares whole complaints, so their wording
 * is fixed here; the other looks at the values stored and at the help text.
 */
#include "viewer/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
  std::vector<const char*> args;
  // The whole complaint, after "soilview: "; "" when the command line is valid.
  std::string error;
};

std::string parse(const std::vector<const char*>& args, Options& options) {
  std::vector<const char*> argv = {"soilview"};
  argv.insert(argv.end(), args.begin(), args.end());
  // No null pointer ends this array, unlike the argv of main, so parse_options has to go by the
  // count.
  return parse_options(static_cast<int>(argv.size()), argv.data(), options);
}

TEST(ParseOptions, AcceptsTheDocumentedFormsAndRefusesTheRestInOneLine) {
  // A value may follow its option as the next argument or after an equals sign, and both forms
  // count as the same option when repeats are refused. The conflict with --attach is found in
  // either order, and the complaint names the option that came later.
  const OptionCase cases[] = {
      {{}, ""},
      {{"--no-live", "--gif", "--fps", "5", "--timeout=2.5", "--dir", "x"}, ""},
      {{"--attach", "d", "--timeout", "1"}, ""},
      {{"--fps", "+5", "--timeout", "0.001"}, ""},
      {{"--fps"}, "--fps: missing value; give a number above 0"},
      {{"--dir"}, "--dir: missing value; give a path"},
      {{"--fps", "0"}, "--fps: \"0\" is not a number above 0"},
      {{"--fps", "abc"}, "--fps: \"abc\" is not a number above 0"},
      {{"--fps", "nan"}, "--fps: \"nan\" is not a number above 0"},
      {{"--fps", "inf"}, "--fps: \"inf\" is not a number above 0"},
      {{"--fps", "1e999"}, "--fps: \"1e999\" is not a number above 0"},
      {{"--fps", "0x10"}, "--fps: \"0x10\" is not a number above 0"},
      {{"--fps", "+-1"}, "--fps: \"+-1\" is not a number above 0"},
      {{"--timeout", "-1"}, "--timeout: \"-1\" is not a number from 0.001 to 86400"},
      {{"--timeout", "0.0004"}, "--timeout: \"0.0004\" is not a number from 0.001 to 86400"},
      {{"--no-live=yes"}, "--no-live: \"yes\" is not allowed; it takes no value"},
      {{"--gif=banana"}, "--gif: \"banana\" is not allowed; it takes no value"},
      {{"--dir", ""}, "--dir: \"\" is not a path"},
      {{"--gif", "--gif"}, "--gif: given more than once"},
      {{"--fps", "2", "--no-live", "--fps", "4"}, "--fps: given more than once"},
      {{"--dir", "a", "--dir=b"}, "--dir: given more than once"},
      {{"--attach", "d", "--sim", "s"}, "--sim: cannot be combined with --attach"},
      {{"--dir", "x", "--attach", "d"}, "--attach: cannot be combined with --dir"},
      {{"--frobnicate"}, "unknown option --frobnicate; soilview --help lists the options"},
      {{"stray"}, "unexpected argument stray; soilview --help lists the options"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const char* arg : c.args) {
      // The quotes make an empty argument visible in the trace, as in '--dir' ''.
      shown += std::string("'") + arg + "' ";
    }
    SCOPED_TRACE(shown);
    // A new value for each case, so that nothing set by one case is seen by the next.
    Options options;
    EXPECT_EQ(parse(c.args, options), c.error);
  }
}

TEST(ParseOptions, FillsTheOptions) {
  Options options;
  ASSERT_EQ(parse({"--fps=2.5", "--timeout", "7", "--no-live", "--gif"}, options), "");
  // 2.5 has an exact binary form, so plain equality holds.
  EXPECT_EQ(options.fps, 2.5);
  EXPECT_EQ(options.timeout_s, 7);
  EXPECT_TRUE(options.no_live);
  EXPECT_TRUE(options.gif);
  EXPECT_FALSE(options.help);
  EXPECT_FALSE(options.version);

  for (const char* help : {"--help", "-h"}) {
    Options asked;
    EXPECT_EQ(parse({help}, asked), "");
    EXPECT_TRUE(asked.help) << help;
  }
  Options asked;
  EXPECT_EQ(parse({"--version"}, asked), "");
  EXPECT_TRUE(asked.version);
  EXPECT_FALSE(asked.help);
  // The help text lists every option.
  const std::string usage = usage_text();
  for (const char* option : {"--dir PATH", "--sim PATH", "--attach DIR", "--fps STEPS_PER_SECOND",
                             "--no-live", "--gif", "--timeout SECONDS", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
