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

}  // namespace
