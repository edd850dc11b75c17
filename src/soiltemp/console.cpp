#include "soiltemp/console.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <system_error>

#include "files/whole_file.hpp"

void survive_a_broken_console() {
  // A reader that has gone makes a write fail with EPIPE instead of ending
  // the process with the flag still in place.
  std::signal(SIGPIPE, SIG_IGN);
  // A standard descriptor closed at start would be reused by the next file
  // opened (the directory watch, a result file) and then receive console
  // lines or be read for the key. /dev/null in its place keeps them apart
  // (open takes the lowest free descriptor: going upward, that is fd).
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

void report_failure(const std::string& message) {
  if (!message.empty()) {
    // One write, so that the line arrives whole.
    write_all(STDERR_FILENO, "soiltemp: " + message + '\n');
  }
}

void say_what_it_waits_for(const DirectoryWatch& watch, const char* flag) {
  if (::isatty(STDIN_FILENO) == 0 || wait_for_flag_within(watch, flag, unanswered_hint_after)) {
    return;
  }
  std::error_code failed;
  const std::filesystem::path here = std::filesystem::current_path(failed);
  const std::string directory = failed ? std::string(".") : here.string();
  report_failure("waiting for a plotting program to create " + std::string(flag) + " in " +
                 directory + " (soilview --attach " + directory +
                 " is one; soiltemp takes no options)");
}
