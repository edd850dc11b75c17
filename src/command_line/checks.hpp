// The checks behind soilview's and soillab's options. CLI11 reads "nan" and
// "inf" as numbers and takes "0x10" for 16, so numbers are checked here: a
// finite decimal number (a leading + allowed) inside a range. A failed check
// reads "\"<value>\" is not <what the option accepts>"; the check's name is
// that last part, so that a missing value can be explained the same way.
#pragma once

#include <CLI/CLI.hpp>

#include <optional>
#include <string>
#include <vector>

#include "text/numbers.hpp"

// text in double quotes, as messages show what was given.
std::string in_quotes(const std::string& text);

// Accepts a finite number from low to high, both included.
CLI::Validator number_from_to(double low, double high);

// Accepts a finite number above 0.
CLI::Validator number_above_zero();

// Accepts a comma-separated list of numbers from low to high ("0.5,0.7,1");
// a bad item is named on its own. read_number_list gives the numbers back.
CLI::Validator number_list_from_to(double low, double high);
std::vector<double> read_number_list(const std::string& text);

// Whether a name must be given in its own capitals.
enum class Capitals { as_named, any };

// Accepts one of names; what says what they are in the message ("a built-in soil").
CLI::Validator one_of(const std::vector<std::string>& names, const std::string& what,
                      Capitals capitals = Capitals::as_named);

// Accepts any text but the empty one; what names it ("a directory path").
CLI::Validator not_empty(const std::string& what);

// What an option accepts, as its first check names it; "" when it has no check.
std::string accepted_by(const CLI::Option& option);
