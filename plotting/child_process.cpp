/*
 * Starts a child process with pipes on its standard streams, talks to it, waits for it with a time
 * limit and stops it. ChildProcess carries the state between the calls: a descriptor of -1 is
 * closed, and a pid of -1 means there is no process left to wait for. The usual path is start,
 * write, close the input, read to the end, then wait; stop_child ends a child at any point after
 * the start. The last functions look for programs and put a child's output or status into words.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "stop_signal.hpp"

extern char** environ;

namespace {

// Setting the descriptor to -1 makes a second call harmless; without it, a number the system has
// meanwhile reused could be closed.
void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// A descriptor that becomes readable when the process ends, or -1.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  // The call also gives -1 when it fails, for instance on a kernel that lacks it; wait_for_child
  // then looks at intervals instead.
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

}  // namespace

int start_child(const std::vector<std::string>& argv, const std::string& dir, ChildOutput output,
                ChildProcess& child) {
  // The old contents are overwritten, not closed, so child must not still own a process or pipes.
  // On failure it stays in this empty state.
  child = ChildProcess{};
  const bool capture_stdout = output != ChildOutput::shared;
  // Close-on-exec everywhere: another child must not inherit our pipe ends,
  // or this child would never see end of input when we close ours.
  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  if (::pipe2(in_pipe, O_CLOEXEC) != 0) {
    return errno;
  }
  if (capture_stdout && ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    return error;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 do not carry the close-on-exec flag, so the child keeps its standard
  // streams while the original pipe ends close at exec.
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
  if (capture_stdout) {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  }
  if (output == ChildOutput::all_captured) {
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDERR_FILENO);
  }
  if (!dir.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  }
  // The child starts with default signal handling and nothing blocked,
  // whatever we have set up for ourselves.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  // exec finds the end of the arguments by this null pointer. The pointers refer to the strings in
  // argv, which outlive the spawn call.
  args.push_back(nullptr);

  pid_t pid = -1;
  // A bare name is searched for on PATH, a name with a slash is used as a path. argv needs at
  // least one element. Both calls return the error number and do not report it through errno.
  const int error = argv[0].find('/') == std::string::npos
                        ? posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                        : posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);

  ::close(in_pipe[0]);
  // The parent must give up its copy of the write end, or reading the output would never reach end
  // of file.
  if (capture_stdout) {
    ::close(out_pipe[1]);
  }
  if (error != 0) {
    ::close(in_pipe[1]);
    if (capture_stdout) {
      ::close(out_pipe[0]);
    }
    return error;
  }
  child.pid = pid;
  child.stdin_fd = in_pipe[1];
  if (capture_stdout) {
    // Reading is made non-blocking so that drain_child_stdout can empty the pipe and return while
    // the child still runs.
    child.stdout_fd = out_pipe[0];
    ::fcntl(child.stdout_fd, F_SETFL, ::fcntl(child.stdout_fd, F_GETFL) | O_NONBLOCK);
  }
  return 0;
}

bool write_to_child(ChildProcess& child, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    if (child.stdin_fd < 0) {
      return false;
    }
    // A pipe may accept only part of the text, so the loop goes on from the first unwritten byte.
    // The descriptor is blocking: a full pipe makes this wait until the child reads.
    const ssize_t written = ::write(child.stdin_fd, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

void close_child_stdin(ChildProcess& child) {
  close_fd(child.stdin_fd);
}

// Returns true while the pipe is still open and false once it has ended or failed, which also
// closes it. Only the newest max_kept bytes stay in out, and text that was in out before the call
// counts towards them.
bool drain_child_stdout(ChildProcess& child, std::string& out, std::size_t max_kept) {
  if (child.stdout_fd < 0) {
    return false;
  }
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(child.stdout_fd, buffer, sizeof buffer);
    if (got > 0) {
      out.append(buffer, static_cast<std::size_t>(got));
      if (out.size() > max_kept) {
        out.erase(0, out.size() - max_kept);
      }
      continue;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    }
    close_fd(child.stdout_fd);
    return false;
  }
}

// Returns true when the output has ended, false on a stop signal or when time runs out; what was
// read so far stays in out. The pipe is drained before the clock is checked, so even a zero
// timeout collects what is ready. Waits are cut to one second, so that a stop signal is noticed
// although poll itself may not be interrupted.
bool read_child_output_to_end(ChildProcess& child, std::string& out,
                              std::chrono::milliseconds timeout) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + timeout;
  while (drain_child_stdout(child, out)) {
    // Ctrl-C must not wait out a long timeout (the report's gnuplot).
    if (stop_signal() != 0) {
      return false;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0) {
      return false;
    }
    pollfd readable{child.stdout_fd, POLLIN, 0};
    ::poll(&readable, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
  }
  return true;
}

// Never blocks. Once waitpid has collected the child, its status is stored and later calls answer
// from reaped.
bool child_has_exited(ChildProcess& child) {
  if (child.reaped || child.pid < 0) {
    return true;
  }
  int status = 0;
  pid_t done = 0;
  do {
    done = ::waitpid(child.pid, &status, WNOHANG);
  } while (done < 0 && errno == EINTR);
  if (done == child.pid) {
    child.status = status;
    child.reaped = true;
    // The system may give the number to another process once the child is reaped, so it is
    // forgotten here. Code that sends signals must check for -1 first, because kill with pid -1
    // addresses every process it may signal.
    child.pid = -1;
    return true;
  }
  return false;
}

bool wait_for_child(ChildProcess& child, std::chrono::milliseconds timeout) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + timeout;
  // Opened before the first check, which may reap the child and clear its pid. Until then the
  // number cannot have passed to another process.
  const int pidfd = child.pid >= 0 ? open_pidfd(child.pid) : -1;
  // Checked once before the clock, so a timeout of 0 is a plain test whether the child has ended.
  bool ended = child_has_exited(child);
  while (!ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0) {
      break;
    }
    if (pidfd >= 0) {
      pollfd exit_event{pidfd, POLLIN, 0};
      ::poll(&exit_event, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    } else {
      // Without process descriptors, look again every 10 ms.
      const timespec pause{0, 10'000'000L};
      ::nanosleep(&pause, nullptr);
    }
    ended = child_has_exited(child);
  }
  if (pidfd >= 0) {
    ::close(pidfd);
  }
  return ended;
}

// Ends the child in growing steps: end of input and SIGTERM, then SIGKILL after 2 seconds. The
// output pipe is closed last, since a child still writing its final lines would get SIGPIPE
// without a reader.
void stop_child(ChildProcess& child) {
  close_fd(child.stdin_fd);
  if (child.pid >= 0 && !child_has_exited(child)) {
    ::kill(child.pid, SIGTERM);
    if (!wait_for_child(child, std::chrono::milliseconds{2000})) {
      ::kill(child.pid, SIGKILL);
      // SIGKILL cannot be caught, but the child still has to be reaped, or it would remain as a
      // zombie.
      wait_for_child(child, std::chrono::milliseconds{10000});
    }
  }
  close_fd(child.stdout_fd);
}

// Returns 0 or an errno value. stat follows symbolic links, so a link to a program passes.
int check_executable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return errno;
  }
  if (!S_ISREG(info.st_mode)) {
    return EACCES;  // what starting a directory would say
  }
  return ::access(path.c_str(), X_OK) == 0 ? 0 : errno;
}

bool is_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  // An unset PATH gets this default list, while a PATH that is set but empty means the current
  // directory.
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    // An empty entry means the current directory.
    const std::string_view dir =
        colon == 0 || dirs.empty() ? std::string_view(".") : dirs.substr(0, colon);
    if (check_executable(std::string(dir) + "/" + name) == 0) {
      return true;
    }
    // The last entry has no colon after it. For "/a:" the remainder after /a is empty, so the loop
    // runs once more with "." before it ends here.
    if (colon == std::string_view::npos) {
      return false;
    }
    dirs.remove_prefix(colon + 1);
  }
}

// Trailing blanks and line ends are skipped first: "a\nb\n" gives "b", and text of nothing but
// blanks gives an empty string. Blanks at the start of the line are kept.
std::string last_line(const std::string& text) {
  const auto end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) {
    return {};
  }
  const auto newline = text.rfind('\n', end);
  const auto start = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(start, end + 1 - start);
}

// Takes the raw value from waitpid, not an exit code: on Linux 256 means exit status 1, and 9
// means killed by signal 9.
std::string describe_wait_status(int status) {
  if (WIFEXITED(status)) {
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) {
    const int signal_number = WTERMSIG(status);
    return "was killed by signal " + std::to_string(signal_number) + " (" +
           strsignal(signal_number) + ")";
  }
  return "ended with wait status " + std::to_string(status);
}
