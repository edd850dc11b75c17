/*
 * Looks for gnuplot on the search path and runs it as a child process that takes its commands
 * through a pipe. A caller that wants to keep gnuplot open pairs start_gnuplot with
 * finish_gnuplot, while run_gnuplot_script does a whole run and returns an empty string on
 * success. Both ways count only a normal exit with status 0 as success.
 */
#include "gnuplot_pipe.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

bool gnuplot_is_available() {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  // With PATH set to "/a::/b" the loop tries /a/gnuplot, ./gnuplot and /b/gnuplot in that order.
  while (true) {
    const auto colon = dirs.find(':');
    // An empty entry means the current directory.
    const std::string_view dir = colon == 0 || dirs.empty() ? std::string_view(".") : dirs.substr(0, colon);
    const std::string candidate = std::string(dir) + "/gnuplot";
    struct stat info {};
    // Directories can pass the X_OK test too, so the regular file test is needed as well.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    if (colon == std::string_view::npos) {
      return false;
    }
    dirs.remove_prefix(colon + 1);
  }
}

std::string gnuplot_missing_message() {
  return "gnuplot is not on PATH; install it with: apt-get install gnuplot-nox";
}

int start_gnuplot(const std::string& dir, ChildProcess& gnuplot) {
  return start_child({"gnuplot"}, dir, false, gnuplot);
}

bool finish_gnuplot(ChildProcess& gnuplot, std::chrono::milliseconds timeout) {
  // End of input is what makes gnuplot exit, so closing the pipe has to come before the wait.
  close_child_stdin(gnuplot);
  const bool ended = wait_for_child(gnuplot, timeout);
  stop_child(gnuplot);
  return ended && WIFEXITED(gnuplot.status) && WEXITSTATUS(gnuplot.status) == 0;
}

std::string run_gnuplot_script(const std::string& dir, const std::string& script,
                               std::chrono::milliseconds timeout) {
  ChildProcess gnuplot;
  if (const int error = start_gnuplot(dir, gnuplot); error != 0) {
    return std::string("cannot start gnuplot: ") + std::strerror(error);
  }
  // gnuplot ends at its first error when it reads from a pipe, so a short
  // write is reported through its exit status below.
  write_to_child(gnuplot, script);
  close_child_stdin(gnuplot);
  if (!wait_for_child(gnuplot, timeout)) {
    stop_child(gnuplot);
    return "gnuplot did not finish within " + std::to_string(timeout.count() / 1000) + " s";
  }
  stop_child(gnuplot);
  if (!(WIFEXITED(gnuplot.status) && WEXITSTATUS(gnuplot.status) == 0)) {
    return "gnuplot " + describe_wait_status(gnuplot.status);
  }
  return {};
}
