/*
 * Turns pairs of option name and word into run options, a command line that repeats the accepted
 * pairs, and the refusals or the problem that stand in the way. Each pair must pass refusal_of
 * before store and note_given touch the options, so a refused one leaves no trace but its refusal.
 * The case as a whole is checked only when no pair was refused, and a problem found there is
 * traced back to option names.
 */
#include "page/page_case.hpp"

#include <algorithm>
#include <variant>

#include "text/numbers.hpp"

namespace {

// Alternative ways to set the time step: refusal_of lets at most one of them through, and
// note_given records which.
const std::vector<std::string> time_step_options = {"dt-factor", "dt", "mesh-ratio"};

bool is_list(const RunOption& row) {
  return std::holds_alternative<std::vector<std::string> RunOptions::*>(row.target);
}

// The option of the case named name; nullptr for --dir, --gif, --case and
// names soillab run does not have.
const RunOption* case_row(const std::string& name) {
  for (const RunOption& row : run_option_table()) {
    if (row.name == name && row.in_case) return &row;
  }
  return nullptr;
}

// Stores word into options as the option's own declaration would.
void store(const RunOption& row, const std::string& word, RunOptions& o) {
  // The parsed number is dereferenced untested, so word must have passed refusal_of first; a list
  // option appends its word.
  std::visit(Overloaded{[&](double SoilCase::*m) { o.lab_case.*m = *read_finite_number(word); },
                        [&](std::string RunOptions::*m) { o.*m = word; },
                        [&](std::vector<std::string> RunOptions::*m) { (o.*m).push_back(word); },
                        [&](bool RunOptions::*) {}},
             row.target);
}

// "" or the command line's message for one option's value, given after the
// options in seen.
std::string refusal_of(const std::string& name, std::string word,
                       const std::vector<std::string>& seen) {
  const RunOption* row = case_row(name);
  if (row == nullptr) {
    return "unknown option --" + name + "; soillab run --help lists the options";
  }
  // seen holds accepted names only, so after a refused dt a second dt is judged afresh; list
  // options may repeat.
  if (!is_list(*row) && std::find(seen.begin(), seen.end(), name) != seen.end()) {
    return "--" + name + ": given more than once";
  }
  if (row->check) {
    if (std::string refusal = row->check()(word); !refusal.empty()) {
      return "--" + name + ": " + refusal;
    }
  }
  const bool sets_dt = std::find(time_step_options.begin(), time_step_options.end(), name) !=
                       time_step_options.end();
  for (const std::string& other : time_step_options) {
    // The later option takes the blame: dt after an accepted dt-factor gives "--dt: cannot be
    // combined with --dt-factor".
    if (sets_dt && other != name && std::find(seen.begin(), seen.end(), other) != seen.end()) {
      std::string message = "--" + name + ": cannot be combined with --";
      return message += other;
    }
  }
  return {};
}

void note_given(const std::string& name, RunOptions& o) {
  o.capacity_given = o.capacity_given || name == "capacity";
  o.conductivity_given = o.conductivity_given || name == "conductivity";
  if (std::find(time_step_options.begin(), time_step_options.end(), name) !=
      time_step_options.end()) {
    o.time_step_option = "--" + name;
  }
}

// The whole case's first problem, by the options it lies in.
void check_whole(PageCase& page) {
  const CaseProblem problem = check_case(page_soil_case(page));
  if (problem.empty()) return;
  page.problem = problem_text(problem, option_of_field);
  for (const CaseField field : problem.fields) {
    const std::string option = option_of_field(field);
    // The prefix is cut, so "--dt" is listed as "dt", the form the pairs use; text without it is
    // put down to soil.
    page.problem_options.push_back(option.rfind("--", 0) == 0 ? option.substr(2) : "soil");
  }
}

}  // namespace

PageCase read_page_case(const std::vector<std::pair<std::string, std::string>>& pairs) {
  PageCase page;
  std::vector<std::string> seen;
  page.command = "soillab run";
  for (const auto& [name, word] : pairs) {
    if (std::string refusal = refusal_of(name, word, seen); !refusal.empty()) {
      page.refusals.push_back({name, std::move(refusal)});
      continue;
    }
    seen.push_back(name);
    // case_row cannot return null here, as refusal_of has already turned unknown names away.
    store(*case_row(name), word, page.options);
    note_given(name, page.options);
    // Every accepted word is a number, a name or DEPTH:SOIL, which a shell
    // takes as it is.
    page.command.append(" --").append(name).append(" ").append(word);
  }
  if (page.refusals.empty()) {
    check_whole(page);
  }
  return page;
}

SoilCase page_soil_case(const PageCase& page) {
  return resolve_case(page.options);
}

std::string page_soil_label(const RunOptions& options, const SoilCase& c) {
  if (!options.soil.empty()) {
    std::string label = options.soil;
    if (options.capacity_given) label += ", --capacity given";
    if (options.conductivity_given) label += ", --conductivity given";
    return label;
  }
  // With no soil named, both values must equal SoilCase's defaults exactly to count as the
  // reference; one that differs makes it custom.
  const SoilCase standard;
  return c.capacity == standard.capacity && c.conductivity == standard.conductivity ? "reference"
                                                                                    : "custom";
}
