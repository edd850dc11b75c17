// A case as the page holds it: soillab run's options by name, as the URL
// fragment gives them ("soil=sand-dry&theta=0.5&layer=10:clay-saturated"),
// each checked by the command line's own check and refused in its words.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lab/run_options.hpp"

// One option's value refused: the option's name ("theta") and the message
// the command line gives for it ("--theta: \"2\" is not a number from 0 to 1").
struct Refusal {
  std::string option;
  std::string message;
};

// What the page read of its options.
struct PageCase {
  RunOptions options;             // every accepted value stored as the command line would
  std::vector<Refusal> refusals;  // each refused value, in the order given
  // What makes the case as a whole impossible to run: its options ("dz")
  // and the command line's message; empty when it can run.
  std::vector<std::string> problem_options;
  std::string problem;
  std::string command;  // the same case as a soillab run command line

  bool runnable() const { return refusals.empty() && problem.empty(); }
};

// Reads name = value pairs (already decoded from the fragment) into a case.
PageCase read_page_case(const std::vector<std::pair<std::string, std::string>>& pairs);

// The case to run: resolve_case of the options.
SoilCase page_soil_case(const PageCase& page);

// What the summary calls the soil: its name, "custom" or "reference".
std::string page_soil_label(const RunOptions& options, const SoilCase& c);
