/*
 * Starts programs with their output sent to files, waits for them by polling, and inspects
 * processes through /proc. start_program hands its pid and file paths to finish_program, which
 * must run once per start: it reaps the child and only then reads the files. FakeProcessGuard and
 * the functions after it deal with processes known only by id, which need not be children of the
 * test.
 */
#include "support/process_helpers.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace fs = std::filesystem;

StartedProgram start_program(const std::vector<std::string>& argv, const fs::path& cwd,
                             const std::vector<std::string>& extra_env) {
  // Numbers the output files, so several programs started in one directory don't overwrite each
  // other's.
  static int counter = 0;
  ++counter;
  StartedProgram program;
  program.stdout_path = cwd / (".out" + std::to_string(counter));
  program.stderr_path = cwd / (".err" + std::to_string(counter));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order added. The files are opened before the change of
  // directory, so a relative cwd is resolved once, from the test's own directory; after it,
  // "work/.out1" would be sought inside work.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, program.stdout_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, program.stderr_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  // These pointers borrow the strings of argv, which outlive the spawn call; the list must end
  // with a null pointer.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  // An extra entry replaces ours of the same name (PATH, for one).
  const auto overridden = [&](std::string_view entry) {
    // The name keeps its '=', so an extra "PATH=/x" replaces "PATH=/bin" but leaves "PATH_INFO=y"
    // alone.
    const auto name = entry.substr(0, entry.find('=') + 1);
    return std::any_of(extra_env.begin(), extra_env.end(),
                       [&](const std::string& e) { return e.starts_with(name); });
  };
  std::vector<char*> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!overridden(*e)) {
      env.push_back(*e);
    }
  }
  for (const auto& e : extra_env) {
    env.push_back(const_cast<char*>(e.c_str()));
  }
  env.push_back(nullptr);

  // args[0] is used as a path, with no PATH search. The error comes back as the return value, not
  // through errno.
  const int error = posix_spawn(&program.pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  return program;
}

ProgramResult finish_program(const StartedProgram& program, std::chrono::milliseconds timeout) {
  ProgramResult result;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    // WNOHANG makes waitpid return 0 while the child still runs, so the deadline gets checked
    // about every 5 ms.
    const pid_t done = ::waitpid(program.pid, &status, WNOHANG);
    if (done == program.pid) {
      result.finished = true;
      break;
    }
    // After the kill, a blocking wait reaps the child so that no zombie stays. A program killed
    // here normally reports finished false, exit_code -1 and signal 9, with whatever output it had
    // written.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(program.pid, SIGKILL);
      ::waitpid(program.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds{5});
  }
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  result.out = read_file(program.stdout_path);
  result.err = read_file(program.stderr_path);
  return result;
}

ProgramResult run_program(const std::vector<std::string>& argv, const fs::path& cwd,
                          const std::vector<std::string>& extra_env,
                          std::chrono::milliseconds timeout) {
  return finish_program(start_program(argv, cwd, extra_env), timeout);
}

FakeProcessGuard::FakeProcessGuard(fs::path pid_file_, fs::path program_)
    : pid_file(std::move(pid_file_)), program(std::move(program_)) {}

FakeProcessGuard::~FakeProcessGuard() {
  const pid_t fake = pid();
  if (fake <= 0) {
    return;
  }
  // Only if the id still names the fake: a recycled id is someone else's.
  std::error_code error;
  // The exe link holds a resolved path, hence the canonical form of program for the comparison.
  const fs::path running = fs::read_symlink("/proc/" + std::to_string(fake) + "/exe", error);
  if (!error && running == fs::canonical(program, error)) {
    ::kill(fake, SIGKILL);
  }
}

pid_t FakeProcessGuard::pid() const {
  const std::string text = read_file(pid_file);
  // The final line feed marks a complete write: "12" could be the start of "1234\n".
  if (text.empty() || text.back() != '\n') {
    return -1;  // not written yet, or not completely
  }
  return static_cast<pid_t>(std::stol(text));
}

bool FakeProcessGuard::gone() const {
  const pid_t fake = pid();
  // Signal 0 only tests for existence. ESRCH alone means no such process; a zombie still exists,
  // so an unreaped fake is not gone.
  return fake > 0 && ::kill(fake, 0) != 0 && errno == ESRCH && !orphaned();
}

bool FakeProcessGuard::orphaned() const {
  return fs::exists(pid_file.parent_path() / "orphaned");
}

namespace {

// The state letter and parent id from /proc/<pid>/stat; false when the
// process does not exist.
bool process_state(pid_t pid, char& state, pid_t& parent) {
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // "pid (name) S ppid ...": the name may hold anything, so start after its ')'.
  const auto name_end = stat.rfind(')');
  // A vanished process reads as empty text and ends here. For "7 (a) b) S 3" the last ')' leaves "
  // S 3", giving state S and parent 3.
  if (name_end == std::string::npos) {
    return false;
  }
  std::istringstream fields(stat.substr(name_end + 1));
  long parent_id = 0;
  if (!(fields >> state >> parent_id)) {
    return false;
  }
  parent = static_cast<pid_t>(parent_id);
  return true;
}

}  // namespace

// Scans the numeric entries of /proc. A process that ends between listing and reading is skipped,
// while a zombie child is still included.
std::vector<pid_t> children_of(pid_t pid) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    char state = 0;
    pid_t parent = 0;
    const auto id = static_cast<pid_t>(std::stol(name));
    if (process_state(id, state, parent) && parent == pid) {
      children.push_back(id);
    }
  }
  return children;
}

bool process_is_running(pid_t pid) {
  char state = 0;
  pid_t parent = 0;
  return process_state(pid, state, parent) && state != 'Z' && state != 'X';
}
