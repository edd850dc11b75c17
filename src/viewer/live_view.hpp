// The live chart in a plain terminal: gnuplot's text terminal with ANSI
// colours, sized to the terminal and redrawn in place at every step.
#pragma once

#include <string>

#include "plotting/report.hpp"
#include "process/child_process.hpp"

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

// The live view: a gnuplot drawing on our standard output, which must be a terminal.
struct LiveView {
  ChildProcess gnuplot;
  bool terminal_changed = false;  // cursor hidden, screen cleared
  TerminalSize drawn_size;        // the size of the last frame
};

// Starts gnuplot, hides the cursor and clears the screen. Empty string or what failed.
std::string start_live_view(LiveView& view);

// Draws one step; false when gnuplot has stopped reading.
bool draw_live_frame(LiveView& view, const StepRecord& step, int expected_steps);

// Lets gnuplot finish the last frame, stops it and gives the terminal its
// cursor back. Safe to call more than once.
void end_live_view(LiveView& view);
