#include "run_case/case_reader.hpp"

#include <algorithm>

#include "command_line/checks.hpp"
#include "model/soil.hpp"
#include "text/nearest.hpp"
#include "text/numbers.hpp"

namespace {

bool in(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The options a misspelt name may have meant: the command line's, or the
// case's own where only they are read (the page, a case file).
std::vector<std::string> option_names(CaseReader::Scope scope) {
  std::vector<std::string> names;
  for (const RunOption& row : run_option_table()) {
    if (row.in_case || scope == CaseReader::Scope::command_line) names.push_back("--" + row.name);
  }
  if (scope == CaseReader::Scope::command_line) names.emplace_back("--help");
  return names;
}

// "unknown option --speed; soillab run --help lists the options", with the
// option meant when one is a letter or two away, as the command line says it.
std::string unknown_option(const std::string& name, CaseReader::Scope scope) {
  const std::string meant = nearest_word("--" + name, option_names(scope));
  return "unknown option --" + name + (meant.empty() ? "" : " (did you mean " + meant + "?)") +
         "; soillab run --help lists the options";
}

}  // namespace

bool CaseReader::overridden(const RunOption& row) const {
  for (const std::string& name : overriding_) {
    const RunOption* above = run_option(name);
    if (name == row.name || (!row.group.empty() && above->group == row.group) ||
        in(above->replaces, row.name)) {
      return true;
    }
  }
  return false;
}

std::string CaseReader::refusal(const RunOption* row, const std::string& name) const {
  if (row == nullptr || (!row->in_case && scope_ == Scope::case_only)) {
    return unknown_option(name, scope_);
  }
  if (!is_list(*row) && in(given_, name)) {
    return "--" + name + ": given more than once";
  }
  for (const std::string& other : given_) {
    if (!row->group.empty() && other != name && run_option(other)->group == row->group) {
      std::string message = "--" + name;
      message += ": cannot be combined with --";
      message += other;
      return message;
    }
  }
  return {};
}

std::string CaseReader::read(const std::string& name, const std::string& word) {
  const RunOption* row = run_option(name);
  const bool allowed = row != nullptr && (row->in_case || scope_ == Scope::command_line);
  if (allowed && overridden(*row)) {
    return {};
  }
  std::string message = refusal(row, name);
  if (message.empty() && row->check) {
    std::string checked = word;
    if (std::string why = row->check()(checked); !why.empty()) {
      message = "--" + name + ": " + why;
    }
  }
  if (!message.empty()) {
    refusals_.push_back({name, message});
    return message;
  }
  store(*row, word);
  given_.push_back(name);
  return {};
}

void CaseReader::store(const RunOption& row, const std::string& word) {
  RunOptions& o = options_;
  std::visit(Overloaded{[&](double SoilCase::*m) { o.lab_case.*m = *read_finite_number(word); },
                        [&](double Water::*m) { o.lab_case.water.*m = *read_finite_number(word); },
                        [&](std::string RunOptions::*m) { o.*m = word; },
                        [&](std::vector<std::string> RunOptions::*m) { (o.*m).push_back(word); },
                        [&](bool RunOptions::*m) { o.*m = true; }},
             row.target);
  if (const Soil* soil = find_soil(o.soil); soil != nullptr) {
    o.soil = soil->name;  // as the soil spells its name, whatever capitals it was given in
  }
  o.capacity_given = o.capacity_given || row.name == "capacity";
  o.conductivity_given = o.conductivity_given || row.name == "conductivity";
  if (!row.group.empty()) {
    o.time_step_option = "--" + row.name;
  }
  // Every accepted word of the case is a number, a name or DEPTH:SOIL,
  // which a shell takes as it is.
  if (row.in_case) {
    command_.append(" --").append(row.name).append(" ").append(word);
  }
}

void CaseReader::lay_beneath() {
  overriding_.insert(overriding_.end(), given_.begin(), given_.end());
  given_.clear();
  // What lies beneath is a case file, which holds the case's options alone.
  scope_ = Scope::case_only;
}

CaseReader read_case_words(const OptionWords& pairs) {
  CaseReader reader;
  for (const auto& [name, word] : pairs) {
    reader.read(name, word);
  }
  return reader;
}

namespace {

// A time-panel depth below the grid's column, or --settle for a start that
// has nothing to settle, is refused rather than quietly changed or ignored:
// "" or the reason, and the option.
std::pair<std::string, std::string> run_problem(const RunOptions& options, const SoilCase& c,
                                                const std::vector<double>& depths) {
  const double bottom_cm = case_column(c).bottom_cm;
  for (const double depth : depths) {
    if (depth > bottom_cm) {
      return {"--depths: " + short_number(depth) + " cm is below the column's " +
                  short_number(bottom_cm) + " cm",
              "depths"};
    }
  }
  if (c.start == StartKind::periodic &&
      *read_finite_number(options.settle) != *read_finite_number(RunOptions{}.settle)) {
    return {
        "--settle: the start is the periodic state itself (--initial closed-form): there is "
        "nothing to settle; give --initial a temperature",
        "settle"};
  }
  return {};
}

}  // namespace

ResolvedCase resolve_run_case(const RunOptions& options) {
  ResolvedCase r;
  r.lab_case = resolve_case(options);
  r.soil_label = soil_label(options, r.lab_case);
  r.settle_C = read_finite_number(options.settle).value_or(0.1);
  if (!options.depths.empty()) r.depths_cm = read_number_list(options.depths);
  if (const CaseProblem problem = check_case(r.lab_case); !problem.empty()) {
    r.problem = problem_text(problem, option_of_field);
    for (const CaseField field : problem.fields) {
      const std::string option = option_of_field(field);
      r.problem_options.push_back(option.rfind("--", 0) == 0 ? option.substr(2) : "soil");
    }
    return r;
  }
  auto [problem, option] = run_problem(options, r.lab_case, r.depths_cm);
  if (!problem.empty()) {
    r.problem = std::move(problem);
    r.problem_options = {std::move(option)};
  }
  return r;
}
