/*
 * Runs gnuplot in two ways: start_gnuplot leaves a child open for commands until finish_gnuplot
 * ends it, and run_gnuplot_script handles a whole script in one call. Both endings close the
 * child's input, wait a bounded time and call stop_child even after a timeout.
 */
#include "plotting/gnuplot_pipe.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

bool gnuplot_is_available() {
  return is_on_path("gnuplot");
}

std::string gnuplot_missing_message() {
  return "gnuplot is not on PATH; install it with: apt-get install gnuplot-nox";
}

int start_gnuplot(const std::string& dir, ChildProcess& gnuplot) {
  return start_child({"gnuplot"}, dir, ChildOutput::shared, gnuplot);
}

bool finish_gnuplot(ChildProcess& gnuplot, std::chrono::milliseconds timeout) {
  close_child_stdin(gnuplot);
  const bool ended = wait_for_child(gnuplot, timeout);
  stop_child(gnuplot);
  // After a timeout the status is not consulted, and a death by signal fails WIFEXITED, so
  // WEXITSTATUS is read only for a normal exit.
  return ended && WIFEXITED(gnuplot.status) && WEXITSTATUS(gnuplot.status) == 0;
}

std::string run_gnuplot_script(const std::string& dir, const std::string& script_name,
                               std::chrono::milliseconds timeout) {
  ChildProcess gnuplot;
  if (const int error =
          start_child({"gnuplot", script_name}, dir, ChildOutput::all_captured, gnuplot);
      error != 0) {
    return std::string("cannot start gnuplot: ") + std::strerror(error);
  }
  close_child_stdin(gnuplot);
  std::string said;
  // The output is drained before the wait, since a child blocked on a full pipe would never exit.
  const bool finished = read_child_output_to_end(gnuplot, said, timeout) &&
                        wait_for_child(gnuplot, std::chrono::milliseconds{5000});
  stop_child(gnuplot);
  if (!finished) {
    return "gnuplot did not finish within " + std::to_string(timeout.count() / 1000) + " s";
  }
  if (!(WIFEXITED(gnuplot.status) && WEXITSTATUS(gnuplot.status) == 0)) {
    // gnuplot's own message is the useful part: the last line it printed.
    const std::string why = last_line(said);
    return "gnuplot " + describe_wait_status(gnuplot.status) + (why.empty() ? "" : ": " + why);
  }
  return {};
}
