#include "viewer/live_view.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <sstream>

#include "files/whole_file.hpp"
#include "plotting/gnuplot_pipe.hpp"
#include "plotting/gnuplot_script.hpp"
#include "text/numbers.hpp"
#include "text/width.hpp"

namespace {

constexpr const char* hide_cursor = "\033[?25l";
constexpr const char* show_cursor = "\033[?25h";
constexpr const char* clear_screen = "\033[2J\033[H";

void write_terminal(const char* text) {
  std::fflush(stdout);
  // A terminal that has gone takes nothing more; there is no one left to tell.
  write_all(STDOUT_FILENO, text);
}

// Characters before the decimal point of value (at least 1).
int digits_before_point(double value) {
  int digits = 1;
  for (double rest = std::fabs(value); rest >= 10 && digits < 20; rest /= 10) {
    ++digits;
  }
  return digits;
}

// The top line: progress, the colour legend in the chart's own colours
// (bright red and blue, as gnuplot's text terminal draws them) and how to
// stop; the longest form that fits in width characters.
std::string status_line(int step, int expected_steps, int width) {
  const std::string of = std::to_string(step) + " of " + std::to_string(expected_steps);
  const std::string slash = std::to_string(step) + "/" + std::to_string(expected_steps);
  struct Form {
    std::string before;  // text before the legend
    bool samples;        // the legend shows the curves' characters
    std::string after;   // text after the legend
  };
  const Form forms[] = {
      {"soilview  step " + of + "   ", true, "   Ctrl-C stops"},
      {"step " + of + "   ", true, "   Ctrl-C stops"},
      {"step " + slash + "  ", true, "  Ctrl-C stops"},
      {"step " + slash + "  ", false, "  Ctrl-C stops"},
      {"step " + slash + "  ", false, ""},
      {"", false, ""},
  };
  for (const Form& form : forms) {
    const std::string numerical = form.samples ? "-o- numerical" : "numerical";
    const std::string closed_form = form.samples ? "--- closed form" : "closed form";
    const std::size_t length =
        form.before.size() + numerical.size() + 2 + closed_form.size() + form.after.size();
    if (length <= static_cast<std::size_t>(width) || form.before.empty()) {
      std::string line = form.before;
      line.append("\\033[1;31m").append(numerical).append("\\033[0m  ");
      line.append("\\033[1;34m").append(closed_form).append("\\033[0m");
      return line.append(form.after);
    }
  }
  return {};
}

// Text for gnuplot's print, cut to columns characters, as the one gnuplot
// writer quotes every text (the child's own words are outside text).
std::string gnuplot_text(const std::string& text, int columns) {
  return gnuplot_string(first_characters(text, static_cast<std::size_t>(std::max(columns, 0))));
}

}  // namespace

std::string live_setup_commands() {
  return "set encoding utf8\nset print '-'\n"
         "unset key\nunset title\n"
         "set xlabel 'temperature (°C)'\n"
         "set ylabel \"depth\\n (cm)\" norotate offset -1,0\n"
         // No empty rows: the chart's top border on its first row, the
         // x tics and label on its last two.
         "set tmargin 0\nset bmargin 2\nset rmargin 2\n";
}

TerminalSize terminal_size(int fd) {
  TerminalSize size;
  winsize window{};
  if (::ioctl(fd, TIOCGWINSZ, &window) == 0 && window.ws_col > 0 && window.ws_row > 0) {
    size.columns = window.ws_col;
    size.rows = window.ws_row;
  }
  return size;
}

std::string live_frame_commands(const StepRecord& step, TerminalSize size, int expected_steps,
                                bool clear_first) {
  // Below these sizes the chart is unreadable.
  const int width = std::max(size.columns, 40);
  const int height = std::max(size.rows - 2, 8);
  const AxisRange temperature = temperature_axis(std::span(&step, 1));
  const double bottom_cm = column_bottom_cm(step.rows);
  char time_text[32];
  std::snprintf(time_text, sizeof time_text, "%.2f", step.time_h);
  const std::string title = day_and_hour(step.time_h) + "   (t = " + time_text + " h)";
  const int title_indent = std::max(0, (width - static_cast<int>(title.size())) / 2);

  std::ostringstream gp;
  gp << "set terminal dumb size " << width << "," << height << " ansi nofeed\n"
     << "$frame << EOD\n";
  for (const auto& row : step.rows) {
    gp << exact_number(row.depth_cm) << ' ' << exact_number(row.numerical_C) << ' '
       << exact_number(row.closed_form_C) << '\n';
  }
  gp << "EOD\n"
     // The status line (with the colour legend) and the title take the top
     // two rows. gnuplot prints them itself, so that they can never overtake
     // a frame that gnuplot is still writing. The chart follows print's line
     // feed and the form feed that the text terminal puts before every chart
     // (a terminal takes it as one more line feed): so the cursor goes back
     // to the top row, and the chart starts on the third.
     << "print \"" << (clear_first ? "\\033[2J" : "") << "\\033[1;1H\\033[2K"
     << status_line(step.step, expected_steps, width) << "\\033[2;1H\\033[2K"
     << std::string(static_cast<std::size_t>(title_indent), ' ') << title << "\\033[1;1H\"\n"
     << "set xrange [" << exact_number(temperature.low) << ":" << exact_number(temperature.high)
     << "]\n"
     << "set yrange [" << exact_number(bottom_cm)
     << ":0]\n"
     // The depth label, upright, left of the depth tics: room for it and
     // for tic labels as wide as the deepest depth's.
     << "set lmargin " << 10 + std::max(2, digits_before_point(bottom_cm))
     << "\n"
     // The closed form first: the numerical curve is drawn over it where
     // they share a character.
     << "plot $frame using 3:1 with lines linecolor rgb 'blue' notitle,"
     << " $frame using 2:1 with linespoints linecolor rgb 'red' pointtype 'o' notitle\n";
  return gp.str();
}

std::string start_live_view(LiveView& view) {
  if (const int error = start_gnuplot("", view.gnuplot); error != 0) {
    return std::string("cannot start gnuplot: ") + std::strerror(error);
  }
  if (!write_to_child(view.gnuplot, live_setup_commands())) {
    stop_child(view.gnuplot);
    return "gnuplot stopped reading its commands";
  }
  view.terminal_changed = true;
  write_terminal(hide_cursor);
  write_terminal(clear_screen);
  return {};
}

std::string print_on_row(int row, const std::string& text, int columns) {
  // One column is left free, so that no line wraps.
  return "print \"\\033[" + std::to_string(row) + ";1H\\033[2K\" . " +
         gnuplot_text(text, columns - 1) + "\n";
}

int said_rows(std::size_t lines_kept, int terminal_rows) {
  const int said = static_cast<int>(std::min<std::size_t>(lines_kept, 3));
  // The chart needs about 14 rows; on a smaller terminal one line still
  // shows, over the chart's last row.
  return std::min(said, std::max(1, terminal_rows - 15));
}

std::string said_lines_commands(const std::vector<SaidLine>& lines, TerminalSize screen) {
  // With n lines: rows R-n … R-1 of R.
  const int shown = static_cast<int>(lines.size());
  std::string commands;
  for (int i = 0; i < shown; ++i) {
    commands += print_on_row(screen.rows - shown + i,
                             said_line_text(lines[static_cast<std::size_t>(i)]), screen.columns);
  }
  return commands;
}

bool draw_live_frame(LiveView& view, const StepRecord& step, int expected_steps,
                     const ChildMessages& said) {
  const TerminalSize screen = terminal_size(STDOUT_FILENO);
  const int shown = said_rows(said.lines.size(), screen.rows);
  view.said_drawn = said.lines_seen;
  // One row more than the lines: the terminal's last row stays free.
  const TerminalSize chart =
      shown == 0 ? screen : TerminalSize{screen.columns, screen.rows - shown - 1};
  // A smaller frame would leave parts of the larger one standing.
  const bool resized =
      chart.columns != view.drawn_size.columns || chart.rows != view.drawn_size.rows;
  view.drawn_size = chart;
  std::string commands = live_frame_commands(step, chart, expected_steps, resized);
  if (shown > 0) {
    commands +=
        said_lines_commands(latest_said_lines(said, static_cast<std::size_t>(shown)), screen);
  }
  return write_to_child(view.gnuplot, commands);
}

void show_live_notice(LiveView& view, const std::string& text) {
  write_to_child(view.gnuplot, print_on_row(1, text, terminal_size(STDOUT_FILENO).columns));
}

void end_live_view(LiveView& view) {
  finish_gnuplot(view.gnuplot, std::chrono::milliseconds{3000});
  if (view.terminal_changed) {
    view.terminal_changed = false;
    write_terminal(show_cursor);
  }
}
