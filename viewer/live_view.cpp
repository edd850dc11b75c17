/*
 * Draws the running simulation as a text chart in the terminal, using one gnuplot process that
 * stays open across frames. start_live_view sends the settings that all frames share and hides the
 * cursor, draw_live_frame then sends the data and plot commands of one step, and end_live_view has
 * to come last to bring the cursor back. LiveView carries the child process, the size last drawn
 * and whether the cursor still has to be restored.
 */
#include "live_view.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "gnuplot_pipe.hpp"
#include "soil_model.hpp"

namespace {

constexpr const char* hide_cursor = "\033[?25l";
constexpr const char* show_cursor = "\033[?25h";
constexpr const char* clear_screen = "\033[2J\033[H";

void write_terminal(const char* text) {
  // The bytes below bypass the stdio buffer, so text printed earlier has to be flushed first to
  // keep its place.
  std::fflush(stdout);
  std::size_t left = std::char_traits<char>::length(text);
  while (left > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, text, left);
    if (written <= 0) {
      return;
    }
    text += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

TerminalSize terminal_size(int fd) {
  TerminalSize size;
  winsize window{};
  // When fd is not a terminal or reports a zero size, the defaults of TerminalSize stay in force.
  if (::ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    size.columns = window.ws_col;
    size.rows = window.ws_row;
  }
  return size;
}

std::string live_frame_commands(const StepRecord& step, TerminalSize size, int expected_steps,
                                bool clear_first) {
  // One line for the status, one left free so that the last line's line
  // feed never scrolls the screen; below these sizes the chart is unreadable.
  const int width = std::max(size.columns, 40);
  const int height = std::max(size.rows - 2, 12);
  char time_text[32];
  std::snprintf(time_text, sizeof time_text, "%.2f", step.time_h);

  std::ostringstream gp;
  gp << "set terminal dumb size " << width << "," << height << " ansi nofeed\n"
     << "$frame << EOD\n";
  // Depth is column 1, so "using 2:1" below puts temperature across and depth upwards. The named
  // block lets both curves read the same rows.
  for (const auto& row : step.rows) {
    gp << number_text(row.depth_cm) << ' ' << number_text(row.numerical_C) << ' '
       << number_text(row.closed_form_C) << '\n';
  }
  // Unless the size changed, only the status line is erased and the new chart is written over the
  // old one.
  gp << "EOD\n"
     // gnuplot prints the cursor-home itself, so it can never overtake a
     // frame that gnuplot is still writing.
     << "print \"" << (clear_first ? "\\033[2J" : "") << "\\033[H\\033[2Ksoilview  step "
     << step.step << " of " << expected_steps << "   Ctrl-C stops\"\n"
     << "set title \"" << day_and_hour(step.time_h) << "   (t = " << time_text << " h)\"\n"
     << "plot $frame using 2:1 with linespoints linecolor rgb 'red' pointtype 'o' title "
        "'numerical',"
     << " $frame using 3:1 with lines linecolor rgb 'blue' title 'closed form'\n";
  return gp.str();
}

std::string start_live_view(LiveView& view) {
  if (const int error = start_gnuplot("", view.gnuplot); error != 0) {
    return std::string("cannot start gnuplot: ") + std::strerror(error);
  }
  std::ostringstream setup;
  // Printing to '-' sends the status line to standard output, the same stream as the chart, which
  // keeps the two in order. The depth range ends at 0, so the surface is at the top.
  setup << "set encoding utf8\nset print '-'\n"
        << "set xlabel 'temperature (°C)'\nset ylabel 'depth (cm)'\n"
        << "set xrange [" << number_text(Tmin - 2.0) << ":" << number_text(Tmax + 2.0) << "]\n"
        << "set yrange [" << number_text(run_constants::Zmax) << ":0]\n"
        << "set key bottom right\n";
  if (!write_to_child(view.gnuplot, setup.str())) {
    stop_child(view.gnuplot);
    return "gnuplot stopped reading its commands";
  }
  // This is set only once gnuplot has accepted the setup, so a failed start leaves the terminal as
  // it was.
  view.terminal_changed = true;
  write_terminal(hide_cursor);
  write_terminal(clear_screen);
  return {};
}

bool draw_live_frame(LiveView& view, const StepRecord& step, int expected_steps) {
  const TerminalSize size = terminal_size(STDOUT_FILENO);
  // A smaller frame would leave parts of the larger one standing.
  const bool resized = size.columns != view.drawn_size.columns || size.rows != view.drawn_size.rows;
  view.drawn_size = size;
  return write_to_child(view.gnuplot, live_frame_commands(step, size, expected_steps, resized));
}

void end_live_view(LiveView& view) {
  // Waiting for gnuplot first lets it finish the last frame before the cursor reappears.
  finish_gnuplot(view.gnuplot, std::chrono::milliseconds{3000});
  if (view.terminal_changed) {
    view.terminal_changed = false;
    write_terminal(show_cursor);
  }
}
