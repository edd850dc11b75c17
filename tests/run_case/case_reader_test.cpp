#include "run_case/case_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = OptionWords;

// A link's options read as soillab run reads its command line: each refusal
// in the command line's words (tests/lab/refusals_test.cpp holds them against
// soillab itself), the whole case's problem by its options, and the command
// line that runs the same case.
TEST(CaseReader, ReadsAsTheCommandLineReadsIt) {
  struct Case {
    Pairs pairs;
    std::vector<std::string> refused;  // "option: message"
    std::string problem;
    std::string command;
  };
  const Case cases[] = {
      {{}, {}, "", "soillab run"},
      {{{"soil", "sand-dry"}, {"layer", "10:clay-saturated"}, {"layer", "20:1.5,6"}},
       {},
       "",
       "soillab run --soil sand-dry --layer 10:clay-saturated --layer 20:1.5,6"},
      {{{"theta", "2"}, {"speed", "3"}, {"dz", "1"}, {"dz", "2"}},
       {"theta: --theta: \"2\" is not a number from 0 to 1",
        "speed: unknown option --speed; soillab run --help lists the options",
        "dz: --dz: given more than once"},
       "",
       "soillab run --dz 1"},
      {{{"dt", "0.1"}, {"mesh-ratio", "0.5"}},
       {"mesh-ratio: --mesh-ratio: cannot be combined with --dt"},
       "",
       "soillab run --dt 0.1"},
      {{{"depth", "1"}, {"dz", "2"}},
       {},
       "--depth / --dz: 1 cm / 2 cm gives 0 interior nodes; it must give 1 to 100000000",
       "soillab run --depth 1 --dz 2"},
      {{{"bottom", "held at 5"}},
       {"bottom: --bottom: \"held at 5\" is not closed-form, no-flux or a temperature from -100 "
        "to 100"},
       "",
       "soillab run"},
      {{{"initial", "-3.5"}, {"mean", "+4"}}, {}, "", "soillab run --initial -3.5 --mean +4"},
  };
  for (const Case& c : cases) {
    const CaseReader reader = read_case_words(c.pairs);
    std::vector<std::string> refused;
    for (const Refusal& r : reader.refusals()) refused.push_back(r.option + ": " + r.message);
    EXPECT_EQ(refused, c.refused) << c.command;
    const ResolvedCase resolved = resolve_run_case(reader.options());
    EXPECT_EQ(c.refused.empty() ? resolved.problem : "", c.problem) << c.command;
    EXPECT_EQ(reader.command(), c.command);
  }
}

// A case file read beneath the command line: what the command line gave,
// one of its time-step group and the numbers of the soil it named are passed
// over; the file's own repeats and options that are not the case's are
// refused.
TEST(CaseReader, ACaseFileLiesBeneathTheCommandLine) {
  CaseReader reader(CaseReader::Scope::command_line);
  EXPECT_EQ(reader.read("dt", "0.1"), "");
  EXPECT_EQ(reader.read("soil", "Sand-Dry"), "");
  EXPECT_EQ(reader.read("gif", "true"), "");
  reader.lay_beneath();
  EXPECT_EQ(reader.read("dt-factor", "2"), "");
  EXPECT_EQ(reader.read("capacity", "3"), "");
  EXPECT_EQ(reader.read("soil", "peat-saturated"), "");
  EXPECT_EQ(reader.read("theta", "0.3"), "");
  EXPECT_EQ(reader.read("theta", "0.4"), "--theta: given more than once");
  EXPECT_EQ(reader.read("gif", "true"),
            "unknown option --gif; soillab run --help lists the options");
  const RunOptions& o = reader.options();
  EXPECT_EQ(o.time_step_option, "--dt");
  EXPECT_EQ(o.lab_case.dt_h, 0.1);
  EXPECT_EQ(o.soil, "sand-dry");
  EXPECT_FALSE(o.capacity_given);
  EXPECT_EQ(o.lab_case.theta, 0.3);
  EXPECT_TRUE(o.gif);
}

}  // namespace
