// How soilview and soillab read their command lines, so that both answer
// alike: every option may be given once (a flag too, and a flag takes no
// value), but for one declared with MultiOptionPolicy::TakeAll, a list; --version prints the
// program's name and version; anything refused is told in one line, in our words, naming the option
// (or word) and what it accepts: `--theta: "2" is not a number from 0 to 1`, `--theta: missing
// value; give a number from 0 to 1`, `--gif: given more than once`,
// `unknown option --speed; soillab run --help lists the options`.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

// "soillab 1.0": the program's name and the project's version.
std::string version_line(const std::string& program);

// Adds --version to app, whose name is the program's; call it where the
// options are declared, so that the help lists it.
void add_version_flag(CLI::App& app);

// What a command line asks for.
struct CommandLine {
  enum class Outcome { run, help, version, refused };
  Outcome outcome = Outcome::run;
  // help and version: what to print on standard output; refused: the one
  // line that says why, without the program's name and the newline.
  std::string text;
};

// Parses argv with app, all of its options declared, under the rules above.
// Words nobody asked for are refused, naming the first; so is a missing
// command when app has commands.
CommandLine parse_command_line(CLI::App& app, int argc, const char* const* argv);
