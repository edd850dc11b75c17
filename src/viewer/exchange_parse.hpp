// Reading the two files that the simulation rewrites after every step. The
// parsers are pure functions of the files' text, so that tests and the fuzzer
// can hand them anything a misbehaving writer might leave behind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "model/step_record.hpp"

// Longest line accepted (bytes); the simulation's lines are under 40.
inline constexpr std::size_t max_line_bytes = 256;
// Largest file accepted (bytes); the simulation's files are under 600.
inline constexpr std::size_t max_file_bytes = 8192;

// What is wrong with a file's content.
struct ParseError {
  int line = 0;      // 1-based line, 0 when it concerns the file as a whole
  std::string what;  // e.g. "expected 3 fields, found 2"
};

// Parses the temperature file: exactly profile_rows lines "depth, T, Ta" of
// finite numbers, depths increasing within the column. Fills rows on success.
std::optional<ParseError> parse_temperature_csv(std::string_view text,
                                                std::vector<ProfileRow>& rows);

// Parses the message file: one finite model time (h), with or without a line
// feed after it. Sets time_h on success.
std::optional<ParseError> parse_model_time(std::string_view text, double& time_h);

// Reads a whole file of at most max_file_bytes into text. A file that cannot
// be opened or read, or is longer, gives an error with line 0.
std::optional<ParseError> read_exchange_file(const std::string& path, std::string& text);

// The one-line message for an error in a file: "path:line: what" or "path: what".
std::string describe_error(const std::string& path, const ParseError& error);
