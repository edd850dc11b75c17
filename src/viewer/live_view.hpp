// The live chart in a plain terminal: gnuplot's text terminal with ANSI
// colours, sized to the terminal and redrawn in place at every step.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "plotting/report.hpp"
#include "process/child_process.hpp"
#include "viewer/child_messages.hpp"

// Characters across and lines down.
struct TerminalSize {
  int columns = 80;
  int rows = 24;
};

// The size of the terminal on fd; 80×24 when it cannot be asked.
TerminalSize terminal_size(int fd);

// gnuplot commands set once for every frame: labels and margins.
std::string live_setup_commands();

// gnuplot commands for one frame: a status line with the colour legend, the
// title with the model's day and hour, then the chart (axes from the step's
// own rows), starting at the top left corner of the screen and filling
// size.rows lines without scrolling. With clear_first the screen is cleared
// before, as after a change of size.
std::string live_frame_commands(const StepRecord& step, TerminalSize size, int expected_steps,
                                bool clear_first);

// gnuplot commands that print text on row (1 = top) of a terminal columns
// characters wide, cut so that it never wraps.
std::string print_on_row(int row, const std::string& text, int columns);

// How many of the simulation's lines show below the chart on a terminal of
// terminal_rows rows when it has said lines_kept distinct ones: up to 3,
// none before it has said anything, and one still over the last row of a
// chart that has no room to spare.
int said_rows(std::size_t lines_kept, int terminal_rows);

// gnuplot commands that print lines (oldest first) with their counts on the
// rows just above the last of screen, which stays free so that the line feed
// after the last one never scrolls the screen.
std::string said_lines_commands(const std::vector<SaidLine>& lines, TerminalSize screen);

// The live view: a gnuplot drawing on our standard output, which must be a terminal.
struct LiveView {
  ChildProcess gnuplot;
  bool terminal_changed = false;  // cursor hidden, screen cleared
  TerminalSize drawn_size;        // the size of the last frame's chart
  long said_drawn = 0;            // ChildMessages::lines_seen when the last frame was drawn
};

// Starts gnuplot, hides the cursor and clears the screen. Empty string or what failed.
std::string start_live_view(LiveView& view);

// Draws one step: the whole terminal for the chart until the simulation has
// said something, then a smaller chart with its latest lines below. False
// when gnuplot has stopped reading.
bool draw_live_frame(LiveView& view, const StepRecord& step, int expected_steps,
                     const ChildMessages& said);

// Prints text on the top row, until the first frame replaces it.
void show_live_notice(LiveView& view, const std::string& text);

// Lets gnuplot finish the last frame, stops it and gives the terminal its
// cursor back. Safe to call more than once.
void end_live_view(LiveView& view);
