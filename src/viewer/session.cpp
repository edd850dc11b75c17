#include "viewer/session.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <limits>
#include <optional>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "exchange/flag_wait.hpp"
#include "files/run_directory.hpp"
#include "model/standard_case.hpp"
#include "plotting/gnuplot_pipe.hpp"
#include "plotting/report.hpp"
#include "plotting/report_files.hpp"
#include "process/child_process.hpp"
#include "process/stop_signal.hpp"
#include "text/numbers.hpp"
#include "text/width.hpp"
#include "viewer/child_messages.hpp"
#include "viewer/live_view.hpp"
#include "viewer/run_summary.hpp"
#include "viewer/step_exchange.hpp"

namespace fs = std::filesystem;

namespace {

// How long the simulation may take to end after its key press (ms).
constexpr std::chrono::milliseconds exit_timeout{10000};
// How long gnuplot may take for the report (ms).
constexpr std::chrono::milliseconds report_timeout{120000};

// No run is this long; a writer whose time creeps forward by tiny amounts
// must not keep us going for ever.
int max_steps() {
  return 100 * full_run_steps();
}

// Everything that must be undone on the way out, whatever the way.
struct Run {
  Options options;
  bool launch = true;              // false in attach mode
  std::string dir;                 // where the exchange files are
  std::string sim_path;            // the program started in launch mode
  ChildProcess sim;                // the simulation, in launch mode
  std::string sim_output;          // what it printed (the latest 64 KiB)
  ChildMessages sim_said;          // what it wrote to its standard error
  std::size_t said_passed_on = 0;  // sim_said.lines already copied to our standard error
  long said_on_screen = 0;         // sim_said.lines_seen when the screen last showed them
  bool live = false;               // the live chart is shown
  LiveView live_view;              // the live chart, when shown
  std::vector<StepRecord> steps;
  std::string error;  // the one line for standard error
};

// The simulation: --sim, else soiltemp beside this program (installed) or
// in the build tree's src/ next to viewer/.
std::string find_simulation(Run& run) {
  if (!run.options.sim.empty()) {
    // The child starts in the run directory, so a relative path must be
    // made absolute; a bare name is looked up on PATH.
    run.sim_path = run.options.sim.find('/') == std::string::npos
                       ? run.options.sim
                       : fs::absolute(run.options.sim).string();
    // Checked before the run directory is made, so that a mistyped --sim
    // leaves no empty run behind.
    if (run.sim_path.find('/') == std::string::npos) {
      return is_on_path(run.sim_path) ? "" : "cannot start " + run.sim_path + ": not found on PATH";
    }
    if (const int error = check_executable(run.sim_path); error != 0) {
      return "cannot start " + run.sim_path + ": " + std::strerror(error);
    }
    return {};
  }
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return "cannot find where soilview is (" + error.message() + "); use --sim PATH";
  }
  const fs::path candidates[] = {self.parent_path() / "soiltemp",
                                 self.parent_path().parent_path() / "src" / "soiltemp"};
  for (const auto& candidate : candidates) {
    if (::access(candidate.c_str(), X_OK) == 0) {
      run.sim_path = candidate.string();
      return {};
    }
  }
  return "cannot find soiltemp (looked for " + candidates[0].string() + " and " +
         candidates[1].string() + "); use --sim PATH";
}

// Sleeps until deadline or until a stop signal arrives.
void pause_until(std::chrono::steady_clock::time_point deadline) {
  // A signal that arrived while the step was handled interrupted no sleep.
  if (stop_signal() != 0) {
    return;
  }
  const auto since_epoch = deadline.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  const timespec until{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count())};
  // steady_clock is CLOCK_MONOTONIC with libstdc++ on Linux.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    if (stop_signal() != 0) {
      return;
    }
  }
}

int stopped_by_signal(Run& run) {
  const int signal_number = stop_signal();
  const char* name = sigabbrev_np(signal_number);
  run.error = "stopped by " + (name != nullptr ? std::string("SIG") + name
                                               : "signal " + std::to_string(signal_number));
  return 128 + signal_number;
}

// Deletes the flag we created and nobody took, so that a simulation started
// by hand does not run a step nobody reads (or mistake it for a new request).
void take_back_request(const Run& run) {
  if (!run.launch) {
    ::unlink((run.dir + "/" + flag_file).c_str());
  }
}

// The simulation's name as its messages use it.
std::string sim_name(const Run& run) {
  return fs::path(run.sim_path).filename().string();
}

// Text for gnuplot's print: a single-quoted string (no escapes but '') cut
// to columns characters.
std::string gnuplot_text(const std::string& text, int columns) {
  std::string quoted = "'";
  for (const char c : first_characters(text, static_cast<std::size_t>(std::max(columns, 0)))) {
    quoted += c == '\'' ? std::string("''") : std::string(1, c);
  }
  return quoted + "'";
}

// gnuplot commands that print text on row (1 = top) of the terminal.
std::string print_on_row(int row, const std::string& text, int columns) {
  // One column is left free, so that no line wraps.
  return "print \"\\033[" + std::to_string(row) + ";1H\\033[2K\" . " +
         gnuplot_text(text, columns - 1) + "\n";
}

// How many of the simulation's lines are shown below the chart on a
// terminal of this many rows: up to 3, none before it has said anything.
int message_rows(const Run& run, int terminal_rows) {
  const int said = static_cast<int>(std::min<std::size_t>(run.sim_said.lines.size(), 3));
  // The chart needs about 14 rows; on a smaller terminal one line still
  // shows, over the chart's last row.
  return std::min(said, std::max(1, terminal_rows - 15));
}

// The simulation's latest lines on the rows below the chart: with n lines,
// rows R-n … R-1 of R (the last row stays free, so that the line feed
// after the last one never scrolls the screen).
std::string message_commands(const Run& run, TerminalSize screen, int shown) {
  std::string commands;
  const auto lines = latest_said_lines(run.sim_said, static_cast<std::size_t>(shown));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    commands += print_on_row(screen.rows - shown + static_cast<int>(i), said_line_text(lines[i]),
                             screen.columns);
  }
  return commands;
}

// Draws the latest step: the whole terminal for the chart until the
// simulation says something, then a smaller chart with its lines below.
bool draw_frame(Run& run) {
  const TerminalSize screen = terminal_size(STDOUT_FILENO);
  const int shown = message_rows(run, screen.rows);
  run.said_on_screen = run.sim_said.lines_seen;
  if (shown == 0) {
    return draw_live_frame(run.live_view, run.steps.back(), full_run_steps());
  }
  // One row more than the lines: the terminal's last row stays free.
  const TerminalSize chart{screen.columns, screen.rows - shown - 1};
  // A smaller frame would leave parts of the larger one standing.
  const bool resized = chart.columns != run.live_view.drawn_size.columns ||
                       chart.rows != run.live_view.drawn_size.rows;
  run.live_view.drawn_size = chart;
  return write_to_child(run.live_view.gnuplot,
                        live_frame_commands(run.steps.back(), chart, full_run_steps(), resized) +
                            message_commands(run, screen, shown));
}

// Reads what the simulation has written so far and shows new lines of its
// standard error: below the chart, or else on our standard error at once
// (each distinct line once; the summary counts the repeats).
void collect_sim_output(Run& run) {
  if (!run.launch) {
    return;
  }
  drain_child_stdout(run.sim, run.sim_output);
  std::string said;
  drain_child_stderr(run.sim, said);
  if (run.sim.stderr_fd < 0) {
    // At its end: a last line without a line feed counts too.
    add_child_output(run.sim_said, said);
    finish_child_output(run.sim_said);
  } else if (!said.empty()) {
    add_child_output(run.sim_said, said);
  }
  if (run.live) {
    if (run.sim_said.lines_seen != run.said_on_screen && !run.steps.empty()) {
      // Gone when gnuplot has stopped: the next frame says so.
      draw_frame(run);
    }
    return;
  }
  for (; run.said_passed_on < run.sim_said.lines.size(); ++run.said_passed_on) {
    std::cerr << run.sim_said.lines[run.said_passed_on].text << '\n';
  }
  std::cerr << std::flush;
}

// "; soiltemp said: "…" (5 times)" with the simulation's latest line, for a
// message about why the run failed; empty when it said nothing.
std::string what_sim_said(const Run& run) {
  if (run.sim_said.latest.empty()) {
    return {};
  }
  std::string line = '"' + run.sim_said.latest + '"';
  for (const auto& said : run.sim_said.lines) {
    if (said.text == run.sim_said.latest && said.count > 1) {
      line += " (" + std::to_string(said.count) + " times)";
    }
  }
  return "; " + sim_name(run) + " said: " + line;
}

// The summary's lines for what the simulation wrote to its standard error.
std::string said_summary(const Run& run) {
  std::string text;
  for (const auto& line : run.sim_said.lines) {
    text += sim_name(run) + " said: " + said_line_text(line) + '\n';
  }
  if (run.sim_said.lines_not_kept > 0) {
    text += sim_name(run) + " said " + std::to_string(run.sim_said.lines_not_kept) +
            " more lines, not kept\n";
  }
  return text;
}

// Until the first answer, what an attached viewer is waiting for: at the top
// of the screen (the first frame replaces it), else one line on standard error.
void say_what_we_wait_for(Run& run) {
  const std::string text = "waiting for soiltemp in " + run.dir + " to answer " + flag_file +
                           " (timeout " + exact_number(run.options.timeout_s) + " s)...";
  if (run.live) {
    write_to_child(run.live_view.gnuplot,
                   print_on_row(1, text, terminal_size(STDOUT_FILENO).columns));
  } else {
    std::cerr << "soilview: " << text << std::endl;
  }
}

// The one line for a step that got no answer in time.
std::string no_answer_message(const Run& run, int step, StepAnswer answer) {
  const std::string within = " within " + exact_number(run.options.timeout_s) + " s";
  if (run.launch) {
    if (answer == StepAnswer::flag_left) {
      return run.sim_path + " answered step " + std::to_string(step) + " (" + message_file +
             " changed) but did not delete " + flag_file + within + what_sim_said(run);
    }
    return run.sim_path + " did not answer step " + std::to_string(step) + within +
           what_sim_said(run);
  }
  if (answer == StepAnswer::flag_left) {
    return "the simulation in " + run.dir + " answered (" + message_file +
           " changed) but did not delete " + flag_file + within +
           ": most likely it may not delete a file this user made there; check the "
           "permissions of " +
           run.dir + " (in a sticky directory such as /tmp only a file's owner may delete it)";
  }
  return "no answer from a simulation in " + run.dir + " for " +
         exact_number(run.options.timeout_s) + " s (is soiltemp running there?)";
}

// Starts the simulation (launch mode) and the live chart (on a terminal);
// 0 or the exit status.
int start_sim_and_view(Run& run) {
  if (run.launch) {
    if (const int error = start_child({run.sim_path}, run.dir, ChildOutput::separate, run.sim);
        error != 0) {
      run.error = "cannot start " + run.sim_path + ": " + std::strerror(error);
      return 1;
    }
  }
  run.live = !run.options.no_live && ::isatty(STDOUT_FILENO) != 0;
  if (run.live) {
    if (std::string error = start_live_view(run.live_view); !error.empty()) {
      run.error = error;
      return 1;
    }
  }
  if (!run.launch) {
    say_what_we_wait_for(run);
  }
  return 0;
}

// Keeps the steps at a given rate, none when it is 0.
class StepPacer {
 public:
  explicit StepPacer(double fps)
      : paced_(fps > 0),
        period_(paced_ ? std::chrono::duration_cast<clock::duration>(
                             std::chrono::duration<double>(1.0 / fps))
                       : clock::duration::zero()),
        next_step_at_(clock::now()) {}

  // Sleeps until the next step is due, or a stop signal arrives.
  void wait_for_next_step() {
    if (!paced_) {
      return;
    }
    next_step_at_ += period_;
    const auto now = clock::now();
    // A slow step is not made up for by rushing the next ones.
    if (next_step_at_ < now) {
      next_step_at_ = now;
    }
    pause_until(next_step_at_);
  }

 private:
  using clock = std::chrono::steady_clock;
  bool paced_;
  clock::duration period_;
  clock::time_point next_step_at_;
};

// The one line for a simulation that ended before answering step.
std::string ended_early_message(const Run& run, int step) {
  std::string message = run.sim_path + " " + describe_wait_status(run.sim.status) +
                        " before answering step " + std::to_string(step);
  const std::string said = last_line(run.sim_output);
  if (!said.empty()) {
    message += " (its last output: \"" + said + "\")";
  }
  return message + what_sim_said(run);
}

// Ends the run at a step that got no answer (answer is anything but
// answered; error says why when it failed): the exit status.
int unanswered_step(Run& run, int step, StepAnswer answer, const std::string& error) {
  switch (answer) {
    case StepAnswer::interrupted:
      take_back_request(run);
      return stopped_by_signal(run);
    case StepAnswer::child_ended:
      collect_sim_output(run);
      run.error = ended_early_message(run, step);
      return 1;
    case StepAnswer::timed_out:
    case StepAnswer::flag_left:
      take_back_request(run);
      collect_sim_output(run);
      run.error = no_answer_message(run, step, answer);
      return 1;
    case StepAnswer::answered:
    case StepAnswer::failed:
      break;
  }
  run.error = error;
  return 1;
}

// Asks for step, reads it and shows it. The exit status when the run ends
// here (0 once the model time has reached the end), else nothing.
std::optional<int> play_step(Run& run, const DirectoryWatch& watch, int step,
                             double& previous_time) {
  const std::chrono::milliseconds timeout{
      static_cast<long long>(std::llround(run.options.timeout_s * 1000.0))};
  const std::function<void()> collect = [&run] { collect_sim_output(run); };
  StepRecord record;
  record.step = step;
  std::string error;
  const StepAnswer answer = request_step(watch, run.dir, timeout, run.launch ? &run.sim : nullptr,
                                         collect, record.turnaround_us, error);
  if (answer != StepAnswer::answered) {
    return unanswered_step(run, step, answer, error);
  }
  if (std::string problem = read_step(run.dir, previous_time, record); !problem.empty()) {
    run.error = problem;
    return 1;
  }
  previous_time = record.time_h;
  run.steps.push_back(record);
  if (run.live && !draw_frame(run)) {
    run.error = "gnuplot stopped drawing the live chart";
    return 1;
  }
  if (!(record.time_h < standard::end_h)) {
    return 0;
  }
  return std::nullopt;
}

// Takes turns with the simulation until the end time; 0 or the exit status.
int play_steps(Run& run) {
  const DirectoryWatch watch(run.dir.c_str(), Watching::departures);
  if (const int status = start_sim_and_view(run); status != 0) {
    return status;
  }
  StepPacer pacer(run.options.fps > 0 ? run.options.fps : (run.live ? default_fps : 0));
  double previous_time = -std::numeric_limits<double>::infinity();
  for (int step = 1; step <= max_steps(); ++step) {
    if (const std::optional<int> status = play_step(run, watch, step, previous_time)) {
      return *status;
    }
    pacer.wait_for_next_step();
    if (stop_signal() != 0) {
      return stopped_by_signal(run);
    }
  }
  run.error = "the model time did not reach " + exact_number(standard::end_h) + " h in " +
              std::to_string(max_steps()) + " steps";
  return 1;
}

int write_report(Run& run) {
  if (std::string error = write_report_files(run.dir, run.steps, run.options.gif, report_timeout);
      !error.empty()) {
    // A signal, not gnuplot, is the reason (Ctrl-C reaches gnuplot too).
    if (stop_signal() != 0) {
      return stopped_by_signal(run);
    }
    run.error = error;
    return 1;
  }
  return 0;
}

// The key press that ends the simulation, and its exit status.
int end_simulation(Run& run) {
  close_child_stdin(run.sim);
  if (!wait_for_child(run.sim, exit_timeout)) {
    run.error = run.sim_path + " did not exit within " +
                std::to_string(exit_timeout.count() / 1000) + " s of its key press";
    return 1;
  }
  collect_sim_output(run);
  std::cout << sim_name(run) << " " << describe_wait_status(run.sim.status) << '\n';
  if (!(WIFEXITED(run.sim.status) && WEXITSTATUS(run.sim.status) == 0)) {
    run.error = run.sim_path + " " + describe_wait_status(run.sim.status);
    return 1;
  }
  return 0;
}

// What must be there before the first step: gnuplot, and the simulation
// and a fresh run directory (launch mode) or the directory to attach to.
// 0 or the exit status.
int set_up(Run& run) {
  if (!gnuplot_is_available()) {
    run.error = gnuplot_missing_message();
    return 1;
  }
  if (!run.launch) {
    run.dir = run.options.attach;
    std::error_code error;
    if (!fs::is_directory(run.dir, error)) {
      run.error = run.dir + ": not a directory";
      return 1;
    }
    return 0;
  }
  if (std::string error = find_simulation(run); !error.empty()) {
    run.error = error;
    return 1;
  }
  if (std::string error = make_run_directory(run.options.dir, run.dir); !error.empty()) {
    run.error = error;
    return 1;
  }
  return 0;
}

// The live chart goes first, so that what follows is printed below it on a
// terminal that has its cursor back.
void close_live_chart(Run& run) {
  end_live_view(run.live_view);
  if (run.live) {
    // From here on lines go to standard error; those drawn so far are in
    // the summary.
    run.live = false;
    run.said_passed_on = run.sim_said.lines.size();
  }
}

// The line naming every file of the report, in the run directory.
std::string report_files_line(const Run& run) {
  std::string line =
      "report: " + run.dir + "/report.png, " + run.dir + "/history.csv, " + run.dir + "/report.gp";
  if (run.options.gif) {
    line += ", " + run.dir + "/profile.gif";
  }
  return line + "\n";
}

// After the last step: the summary, the report, and the simulation's end.
int report_and_end(Run& run) {
  // A signal after the last step still stops the run, before each long part.
  if (stop_signal() != 0) {
    return stopped_by_signal(run);
  }
  std::cout << format_summary(summarize_run(run.steps)) << said_summary(run) << std::flush;
  if (const int status = write_report(run); status != 0) {
    return status;
  }
  std::cout << report_files_line(run);
  if (stop_signal() != 0) {
    return stopped_by_signal(run);
  }
  if (!run.launch) {
    std::cout << "done: press a key in soiltemp's window to end it\n";
    return 0;
  }
  return end_simulation(run);
}

int run_all(Run& run) {
  if (const int status = set_up(run); status != 0) {
    return status;
  }
  const int status = play_steps(run);
  close_live_chart(run);
  if (status != 0) {
    return status;
  }
  return report_and_end(run);
}

}  // namespace

int run_viewer(const Options& options) {
  install_stop_handlers();
  Run run;
  run.options = options;
  run.launch = options.attach.empty();
  int status = 1;
  try {
    status = run_all(run);
  } catch (const std::exception& e) {
    run.error = e.what();
    status = 1;
  }
  // Whatever happened: no chart, no simulation left running.
  end_live_view(run.live_view);
  stop_child(run.sim);
  // However far the run got, a stop signal is what the caller must see.
  if (stop_signal() != 0) {
    status = stopped_by_signal(run);
  }
  std::cout << std::flush;
  if (!run.error.empty()) {
    std::cerr << "soilview: " << run.error << '\n';
  }
  return status;
}
