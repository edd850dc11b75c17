#include "process/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "files/whole_file.hpp"
#include "process/stop_signal.hpp"

extern char** environ;

namespace {

void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// A close-on-exec pipe whose ends are closed when it goes out of scope,
// unless taken. Both ends are above standard error, so that the child's
// dup2 onto 0, 1 and 2 can never overwrite another of its pipe ends.
struct Pipe {
  int read_end = -1;
  int write_end = -1;
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() {
    close_fd(read_end);
    close_fd(write_end);
  }
  // 0 or an errno value.
  int open() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
      return errno;
    }
    read_end = ends[0];
    write_end = ends[1];
    for (int* end : {&read_end, &write_end}) {
      if (*end <= STDERR_FILENO) {
        const int moved = ::fcntl(*end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        ::close(*end);
        *end = moved;
        if (moved < 0) {
          return error;
        }
      }
    }
    return 0;
  }
};

// What the child does between fork and exec, prepared by the parent.
struct ChildSetup {
  const char* program;  // path to execute
  char* const* argv;    // its arguments, null-terminated
  const char* dir;      // where it starts, nullptr: where we are
  int stdin_fd;         // becomes its standard input
  int stdout_fd;        // becomes its standard output, -1: ours
  int stderr_fd;        // becomes its standard error, -1: ours
  int report_fd;        // gets errno when anything fails before the program runs
  pid_t parent;         // our process id, taken before fork
};

// Tells the parent why the child could not become the program, and ends.
[[noreturn]] void fail_in_child(int report_fd, int error) {
  [[maybe_unused]] const ssize_t ignored = ::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

// The child's side of start_child. Only async-signal-safe calls: the parent
// may have been inside malloc or stdio in another thread when it forked.
[[noreturn]] void run_child(const ChildSetup& setup) {
  // A child that outlives us would wait for us for ever (the simulation for
  // its next flag): the kernel ends it when we end, however we end. Should
  // we have ended before this line took effect, the parent is already
  // another process and nobody is left to talk to.
  if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
    fail_in_child(setup.report_fd, errno);
  }
  if (::getppid() != setup.parent) {
    ::_exit(127);
  }
  // dup2 onto a different descriptor clears close-on-exec on the copy.
  if (::dup2(setup.stdin_fd, STDIN_FILENO) < 0 ||
      (setup.stdout_fd >= 0 && ::dup2(setup.stdout_fd, STDOUT_FILENO) < 0) ||
      (setup.stderr_fd >= 0 && ::dup2(setup.stderr_fd, STDERR_FILENO) < 0)) {
    fail_in_child(setup.report_fd, errno);
  }
  if (setup.dir != nullptr && ::chdir(setup.dir) != 0) {
    fail_in_child(setup.report_fd, errno);
  }
  // Default handling of every signal and nothing blocked, whatever we had.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    if (signal_number != SIGKILL && signal_number != SIGSTOP) {
      ::sigaction(signal_number, &default_action, nullptr);  // fails harmlessly for reserved ones
    }
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(setup.program, setup.argv, environ);
  fail_in_child(setup.report_fd, errno);
}

// A descriptor that becomes readable when the process ends, or -1.
int open_pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The path to execute for argv[0], or "" when a bare name is not on PATH.
// Resolved here, not in dir: a relative name means relative to us.
std::string program_path(const std::string& name, const std::string& dir) {
  std::string program = name;
  if (program.find('/') == std::string::npos) {
    program = find_on_path(program);
    if (program.empty()) {
      return {};
    }
  }
  if (program[0] != '/' && !dir.empty()) {
    std::error_code error;
    program = std::filesystem::absolute(program, error).string();
  }
  return program;
}

// argv as execve takes it: pointers into the strings, null-terminated.
std::vector<char*> exec_arguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  return args;
}

// The pipes between us and the child. Close-on-exec everywhere: another
// child must not inherit our pipe ends, or this child would never see end of
// input when we close ours.
struct ChildPipes {
  Pipe in;
  Pipe out;          // open when its standard output is captured
  Pipe err;          // open when its standard error is separate
  Pipe exec_report;  // carries errno when exec fails, closed by a good exec

  // 0 or an errno value.
  int open(ChildOutput output) {
    if (const int error = in.open(); error != 0) {
      return error;
    }
    if (output != ChildOutput::shared) {
      if (const int error = out.open(); error != 0) {
        return error;
      }
    }
    if (output == ChildOutput::separate) {
      if (const int error = err.open(); error != 0) {
        return error;
      }
    }
    return exec_report.open();
  }

  // The ends that become the child's standard output and error, -1: ours.
  int child_stdout(ChildOutput output) const {
    return output != ChildOutput::shared ? out.write_end : -1;
  }
  int child_stderr(ChildOutput output) const {
    if (output == ChildOutput::separate) {
      return err.write_end;
    }
    return output == ChildOutput::all_captured ? out.write_end : -1;
  }
};

// Forks a child that runs setup (setup.parent is filled in here). Returns
// its process id, or minus the errno value of a failed fork.
pid_t fork_child(ChildSetup setup) {
  // No handler of ours may run in the child before exec: block everything
  // across fork; the child resets every signal to its default, then unblocks.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &before);
  setup.parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    run_child(setup);
  }
  const int fork_error = pid < 0 ? errno : 0;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return pid < 0 ? -fork_error : pid;
}

// The parent's side once the child is forked: drops our copies of its ends
// and waits for the exec to succeed (the report pipe closes) or fail (it
// carries errno, and the failed child is reaped). 0 or that errno value.
int wait_for_exec(pid_t pid, ChildPipes& pipes) {
  // Our copies of the child's ends must go, or we would never see end of
  // its output (nor it of its input).
  close_fd(pipes.in.read_end);
  close_fd(pipes.out.write_end);
  close_fd(pipes.err.write_end);
  close_fd(pipes.exec_report.write_end);
  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(pipes.exec_report.read_end, &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) {
    return 0;
  }
  // exec failed: the child has ended, so this wait is short.
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return exec_error != 0 ? exec_error : ENOEXEC;
}

// Moves the read end of pipe, if open, to fd, made non-blocking.
void take_read_end(Pipe& pipe, int& fd) {
  if (pipe.read_end >= 0) {
    fd = std::exchange(pipe.read_end, -1);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
}

// Hands our ends of a started child's pipes to child.
void keep_parent_ends(pid_t pid, ChildPipes& pipes, ChildProcess& child) {
  child.pid = pid;
  child.stdin_fd = std::exchange(pipes.in.write_end, -1);
  take_read_end(pipes.out, child.stdout_fd);
  take_read_end(pipes.err, child.stderr_fd);
}

}  // namespace

int start_child(const std::vector<std::string>& argv, const std::string& dir, ChildOutput output,
                ChildProcess& child) {
  child = ChildProcess{};
  // Everything the child needs is made before fork: between fork and exec
  // only async-signal-safe calls are allowed (we may hold locks the child
  // would wait on for ever).
  const std::string program = program_path(argv[0], dir);
  if (program.empty()) {
    return ENOENT;
  }
  std::vector<char*> args = exec_arguments(argv);
  ChildPipes pipes;
  if (const int error = pipes.open(output); error != 0) {
    return error;
  }
  const pid_t pid = fork_child(ChildSetup{
      program.c_str(), args.data(), dir.empty() ? nullptr : dir.c_str(), pipes.in.read_end,
      pipes.child_stdout(output), pipes.child_stderr(output), pipes.exec_report.write_end, -1});
  if (pid < 0) {
    return -pid;
  }
  if (const int error = wait_for_exec(pid, pipes); error != 0) {
    return error;
  }
  keep_parent_ends(pid, pipes, child);
  return 0;
}

bool write_to_child(ChildProcess& child, const std::string& text) {
  return child.stdin_fd >= 0 && write_all(child.stdin_fd, text) == 0;
}

void close_child_stdin(ChildProcess& child) {
  close_fd(child.stdin_fd);
}

namespace {

// Appends what can be read from fd now, keeping the last max_kept bytes;
// closes fd at end of input. False once fd is closed.
bool drain_fd(int& fd, std::string& out, std::size_t max_kept) {
  if (fd < 0) {
    return false;
  }
  char buffer[4096];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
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
    close_fd(fd);
    return false;
  }
}

}  // namespace

bool drain_child_stdout(ChildProcess& child, std::string& out, std::size_t max_kept) {
  return drain_fd(child.stdout_fd, out, max_kept);
}

bool drain_child_stderr(ChildProcess& child, std::string& out, std::size_t max_kept) {
  return drain_fd(child.stderr_fd, out, max_kept);
}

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
    child.pid = -1;
    return true;
  }
  return false;
}

bool wait_for_child(ChildProcess& child, std::chrono::milliseconds timeout) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + timeout;
  const int pidfd = child.pid >= 0 ? open_pidfd(child.pid) : -1;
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

void stop_child(ChildProcess& child) {
  close_fd(child.stdin_fd);
  if (child.pid >= 0 && !child_has_exited(child)) {
    ::kill(child.pid, SIGTERM);
    if (!wait_for_child(child, std::chrono::milliseconds{2000})) {
      ::kill(child.pid, SIGKILL);
      wait_for_child(child, std::chrono::milliseconds{10000});
    }
  }
  close_fd(child.stdout_fd);
  close_fd(child.stderr_fd);
}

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

std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const auto colon = dirs.find(':');
    // An empty entry means the current directory.
    const std::string_view dir =
        colon == 0 || dirs.empty() ? std::string_view(".") : dirs.substr(0, colon);
    std::string candidate = std::string(dir) + "/" + name;
    if (check_executable(candidate) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) {
      return {};
    }
    dirs.remove_prefix(colon + 1);
  }
}

bool is_on_path(const std::string& name) {
  return !find_on_path(name).empty();
}

std::string last_line(const std::string& text) {
  const auto end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) {
    return {};
  }
  const auto newline = text.rfind('\n', end);
  const auto start = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(start, end + 1 - start);
}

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
