// What a helper program says on its standard error, gathered line by line:
// repeated lines counted instead of kept again, and memory bounded however
// much it writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One distinct line and how often it came.
struct SaidLine {
  std::string text;    // the line, without its line feed, control characters made visible
  int count = 0;       // how many times it came
  long last_seen = 0;  // the order in which lines last came (higher: later)
};

// Distinct lines kept; beyond them only a count is kept.
inline constexpr std::size_t max_said_lines = 20;
// Longest line kept (bytes); the rest of a longer line is cut.
inline constexpr std::size_t max_said_line_bytes = 300;

// The lines a child has written so far.
struct ChildMessages {
  std::vector<SaidLine> lines;  // distinct lines, in the order first seen
  int lines_not_kept = 0;       // lines that came after max_said_lines distinct ones
  std::string partial;          // the start of a line whose end has not come yet
  long lines_seen = 0;          // every line, repeats included
  std::string latest;           // the most recent line
};

// Adds bytes of the child's output.
void add_child_output(ChildMessages& messages, std::string_view bytes);

// Takes a last line that ended without a line feed (at the child's end).
void finish_child_output(ChildMessages& messages);

// The line as shown with its count: "text" or "text (12 times)".
std::string said_line_text(const SaidLine& line);

// Up to count distinct lines, those that came last, oldest first.
std::vector<SaidLine> latest_said_lines(const ChildMessages& messages, std::size_t count);
