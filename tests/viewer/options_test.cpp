#include "viewer/options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionCase {
  std::vector<const char*> args;
  // Parts the complaint must hold (the option and what it accepts); none when valid.
  std::vector<const char*> error_parts;
};

TEST(ParseOptions, AcceptsTheDocumentedFormsAndRejectsTheRest) {
  const OptionCase cases[] = {
      {{}, {}},
      {{"--no-live", "--gif", "--fps", "5", "--timeout=2.5", "--dir", "x"}, {}},
      {{"--attach", "d", "--timeout", "1"}, {}},
      {{"--fps"}, {"--fps", "STEPS_PER_SECOND", "missing"}},
      {{"--dir"}, {"--dir", "PATH", "missing"}},
      {{"--fps", "0"}, {"--fps: needs a number of steps per second above 0 and up to 10000"}},
      {{"--fps", "fast"}, {"--fps: needs a number", "not \"fast\""}},
      {{"--fps", "nan"}, {"--fps: needs a number", "not \"nan\""}},
      {{"--fps", "0x10"}, {"--fps: needs a number", "not \"0x10\""}},
      {{"--timeout", "-1"}, {"--timeout: needs a number of seconds"}},
      {{"--timeout", "0.0004"}, {"--timeout: needs a number of seconds from 0.001 up to 86400"}},
      {{"--timeout", "0.001"}, {}},
      {{"--no-live=yes"}, {"--no-live: takes no value", "\"yes\""}},
      {{"--dir", ""}, {"--dir: needs a non-empty path"}},
      {{"--attach", "d", "--sim", "s"}, {"--attach cannot be combined with --dir or --sim"}},
      {{"--dir", "x", "--attach", "d"}, {"--attach cannot be combined with --dir or --sim"}},
      {{"--frobnicate"}, {"not expected: --frobnicate", "--help"}},
      {{"stray"}, {"not expected: stray"}},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"soilview"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    Options options;
    const std::string error = parse_options(static_cast<int>(argv.size()), argv.data(), options);
    SCOPED_TRACE(c.args.empty() ? "no options" : c.args[0]);
    if (c.error_parts.empty()) {
      EXPECT_EQ(error, "");
    }
    for (const char* part : c.error_parts) {
      EXPECT_NE(error.find(part), std::string::npos) << "got \"" << error << "\"";
    }
  }
}

TEST(ParseOptions, FillsTheOptionsAndALaterValueWins) {
  Options options;
  const char* argv[] = {"soilview",  "--fps=2.5", "--timeout", "7",
                        "--no-live", "--fps",     "4",         "--gif"};
  ASSERT_EQ(parse_options(8, argv, options), "");
  EXPECT_EQ(options.fps, 4);
  EXPECT_EQ(options.timeout_s, 7);
  EXPECT_TRUE(options.no_live);
  EXPECT_TRUE(options.gif);
  EXPECT_FALSE(options.help);

  for (const char* help : {"--help", "-h"}) {
    Options asked;
    const char* help_argv[] = {"soilview", help};
    EXPECT_EQ(parse_options(2, help_argv, asked), "");
    EXPECT_TRUE(asked.help) << help;
  }
  // The help text lists every option.
  const std::string usage = usage_text();
  for (const char* option : {"--dir PATH", "--sim PATH", "--attach DIR", "--fps STEPS_PER_SECOND",
                             "--no-live", "--gif", "--timeout SECONDS", "--help"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
