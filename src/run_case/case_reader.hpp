// The one reader of a soillab run case. Every front end hands it its options
// as name and word, in the order given: the command line its words (after
// CLI11 has split them), case.json its keys, the page its link's fragment.
// Each value is checked by its row's check, a second value of an option, an
// option of a group beside another of it and a name soillab run does not
// have are refused, and each refusal reads as the command line's. The case
// as a whole is then resolved and checked once (resolve_run_case).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/soil_case.hpp"
#include "run_case/run_options.hpp"

// One option's value refused: the option's name ("theta") and the message
// ("--theta: \"2\" is not a number from 0 to 1").
struct Refusal {
  std::string option;
  std::string message;
};

// Name and word pairs, as a link's fragment gives them.
using OptionWords = std::vector<std::pair<std::string, std::string>>;

class CaseReader {
 public:
  // Which options a front end may give: the case's own (case.json, the
  // page), or every option of soillab run (the command line: --dir, --gif,
  // --case too).
  enum class Scope { case_only, command_line };
  explicit CaseReader(Scope scope = Scope::case_only) : scope_(scope) {}

  // Reads one option's word; "" or the refusal, which is kept as well.
  std::string read(const std::string& name, const std::string& word);
  // Everything read so far overrides what is read from now on: a later
  // option it gave, or one of its group or that it brings the value of, is
  // passed over in silence (a case file beneath the command line's options,
  // which holds the case's own options only).
  void lay_beneath();

  const RunOptions& options() const { return options_; }
  const std::vector<Refusal>& refusals() const { return refusals_; }
  // The accepted options as a soillab run command line ("soillab run --dz 0.5").
  const std::string& command() const { return command_; }

 private:
  bool overridden(const RunOption& row) const;
  std::string refusal(const RunOption* row, const std::string& name) const;
  void store(const RunOption& row, const std::string& word);

  Scope scope_;
  RunOptions options_;
  std::vector<Refusal> refusals_;
  std::vector<std::string> given_;       // names accepted, in order
  std::vector<std::string> overriding_;  // names accepted before lay_beneath
  std::string command_ = "soillab run";
};

// Reads pairs in order into a reader of the case's own options.
CaseReader read_case_words(const OptionWords& pairs);

// A case resolved from its options and checked as a whole.
struct ResolvedCase {
  SoilCase lab_case;
  // "" or what makes it impossible to run, in the command line's words, and
  // the options it lies in ("dz"; "soil" for the column's soils).
  std::string problem;
  std::vector<std::string> problem_options;
  std::string soil_label;         // what the summary calls the soil
  double settle_C = 0.1;          // the settling measure's tolerance
  std::vector<double> depths_cm;  // the report's time panel depths; empty for its own

  bool runnable() const { return problem.empty(); }
};

// The case of options, resolved and checked: the model's check_case first,
// then what soillab run asks beyond it (the time panel's depths inside the
// column, --settle only for a start that can settle).
ResolvedCase resolve_run_case(const RunOptions& options);
