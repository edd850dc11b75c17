// One table of refused cases (tests/data/run_refusals.txt) through soillab
// run's front ends: its command line and a case.json it is given (--case),
// each refusing with status 2, the same line, and nothing written; and the
// reader the page feeds its link into, with the same message. The page
// itself is held to the same table in the browser (tests/page/).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_case/case_reader.hpp"
#include "support/files.hpp"
#include "support/process_helpers.hpp"

namespace {

struct RefusedCase {
  OptionWords words;
  std::string message;
};

std::vector<RefusedCase> refused_cases() {
  std::ifstream in(RUN_REFUSALS_FILE);
  std::vector<RefusedCase> cases;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    RefusedCase c{{}, line.substr(tab + 1)};
    std::istringstream parts(line.substr(0, tab));
    for (std::string part; std::getline(parts, part, '&');) {
      const std::size_t eq = part.find('=');
      c.words.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    cases.push_back(std::move(c));
  }
  return cases;
}

std::vector<std::string> arguments_of(const OptionWords& words) {
  std::vector<std::string> args = {SOILLAB_PROGRAM, "run"};
  for (const auto& [name, word] : words) {
    args.push_back("--" + name);
    args.push_back(word);
  }
  return args;
}

// The case as soillab run writes case.json: each option once, a repeated
// one as a list.
std::string case_json_of(const OptionWords& words) {
  nlohmann::ordered_json j;
  j["program"] = "soillab (a refused case)";
  for (const auto& [name, word] : words) {
    if (!j.contains(name)) {
      j[name] = word;
    } else {
      if (!j[name].is_array()) j[name] = nlohmann::ordered_json::array({j[name]});
      j[name].push_back(word);
    }
  }
  return j.dump();
}

// The first refusal of the reader, or the whole case's problem.
std::string reader_refusal(const OptionWords& words) {
  const CaseReader reader = read_case_words(words);
  if (!reader.refusals().empty()) return reader.refusals().front().message;
  return resolve_run_case(reader.options()).problem;
}

TEST(Refusals, EveryFrontEndRefusesInTheSameWords) {
  const std::vector<RefusedCase> cases = refused_cases();
  ASSERT_GE(cases.size(), 10u);
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir tmp;
    EXPECT_EQ(reader_refusal(c.words), c.message) << "the page's reader";

    std::vector<std::string> args = arguments_of(c.words);
    args.insert(args.end(), {"--dir", "run"});
    const auto line = run_program(args, tmp.path);
    EXPECT_EQ(line.exit_code, 2);
    EXPECT_EQ(line.err, "soillab: " + c.message + "\n") << "the command line";

    write_file(tmp.path / "case.json", case_json_of(c.words));
    const auto file =
        run_program({SOILLAB_PROGRAM, "run", "--case", "case.json", "--dir", "run"}, tmp.path);
    EXPECT_EQ(file.exit_code, 2);
    // A value the reader refuses is the file's; a whole case that cannot run, the case's.
    const bool value = !read_case_words(c.words).refusals().empty();
    EXPECT_EQ(file.err, (value ? "soillab: --case: case.json: " : "soillab: ") + c.message + "\n")
        << "case.json";
    EXPECT_FALSE(std::filesystem::exists(tmp.path / "run"));
  }
}

}  // namespace
