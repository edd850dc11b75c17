// What a user of soiltemp waits for and what it costs the machine while idle,
// measured on the real program: this process plays an instant plotting side
// (create the flag, wait until it is gone, read both result files, repeat).
//
// Figures, printed as "name value" lines for bench/run:
//   turnaround_*_us   flag creation → flag gone, per step, over all steps of all runs
//   floor_*_us        the same file work in this process (flag creation, both
//                     files, flag deletion), with no waiting
//   idle_*            CPU time and wake-ups of a soiltemp that waits for a flag that never comes
//   run_wall_ms       start to exit of a whole run, median over the runs
//
// Usage: turnaround_bench [--runs N] [--idle-seconds S] [--program PATH] [--dir DIR]
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "exchange/flag_wait.hpp"
#include "text/numbers.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// No wait on the program may take longer than this; it means the program hangs.
constexpr std::chrono::milliseconds wait_limit{5000};

// The program now running, killed if this one has to give up, and the run
// directory, removed then.
pid_t running_child = -1;
std::string run_dir;

[[noreturn]] void fail(const std::string& what) {
  std::cerr << "turnaround_bench: " << what << '\n';
  if (running_child > 0) {
    ::kill(running_child, SIGKILL);
    ::waitpid(running_child, nullptr, 0);
  }
  if (!run_dir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(run_dir, ignored);
  }
  std::exit(1);
}

[[noreturn]] void fail_errno(const std::string& what) {
  fail(what + ": " + std::strerror(errno));
}

double microseconds(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Nearest-rank percentile (p in 0 … 100) of a sample that is not empty.
double percentile(std::vector<double> sample, double p) {
  std::sort(sample.begin(), sample.end());
  const auto rank =
      static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sample.size())));
  return sample[std::clamp<std::size_t>(rank, 1, sample.size()) - 1];
}

// A started soiltemp and the write end of its standard input, whose closing
// is the key press that ends the run.
struct Child {
  pid_t pid = -1;
  int key_fd = -1;
};

// Starts the program in the current directory. Its output goes to /dev/null:
// the steps' "t = …" lines are not part of what is measured.
Child start_program(const char* program) {
  int key_pipe[2];
  if (::pipe2(key_pipe, O_CLOEXEC) != 0) {
    fail_errno("pipe");
  }
  const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_fd < 0) {
    fail_errno("/dev/null");
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    fail_errno("fork");
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::dup2(key_pipe[0], STDIN_FILENO);
    ::dup2(null_fd, STDOUT_FILENO);
    ::execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(key_pipe[0]);
  ::close(null_fd);
  running_child = pid;
  return {pid, key_pipe[1]};
}

// Waits, bounded, for the program to exit and fails unless it exited with 0.
void reap(const Child& child) {
  // A pidfd makes the wait bounded without polling, which would blur the
  // whole run's wall time.
  const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, child.pid, 0));
  if (pidfd >= 0) {
    pollfd exited{pidfd, POLLIN, 0};
    const int ready = ::poll(&exited, 1, static_cast<int>(wait_limit.count()));
    ::close(pidfd);
    if (ready == 0) {
      fail("soiltemp did not exit after its key press");
    }
  }
  int status = 0;
  if (::waitpid(child.pid, &status, 0) != child.pid) {
    fail_errno("waitpid");
  }
  running_child = -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("soiltemp ended with status " + std::to_string(status));
  }
}

std::string read_proc_file(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True once the program has set up its directory watch and sleeps: from then
// on it can only be waiting for the flag. Keeps start-up out of the figures.
bool is_waiting_for_flag(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const std::string stat = read_proc_file(proc + "/stat");
  const auto name_end = stat.rfind(')');
  if (name_end == std::string::npos || name_end + 2 >= stat.size() || stat[name_end + 2] != 'S') {
    return false;
  }
  DIR* fds = ::opendir((proc + "/fd").c_str());
  if (fds == nullptr) {
    return false;
  }
  bool watching = false;
  while (const dirent* entry = ::readdir(fds)) {
    char target[64] = {};
    const std::string link = proc + "/fd/" + entry->d_name;
    if (::readlink(link.c_str(), target, sizeof target - 1) > 0 &&
        std::strcmp(target, "anon_inode:inotify") == 0) {
      watching = true;
    }
  }
  ::closedir(fds);
  return watching;
}

void wait_until_waiting_for_flag(pid_t pid) {
  const auto deadline = Clock::now() + wait_limit;
  while (!is_waiting_for_flag(pid)) {
    if (Clock::now() > deadline) {
      fail("soiltemp did not start waiting for the flag");
    }
    std::this_thread::sleep_for(std::chrono::microseconds{200});
  }
}

void create_flag() {
  const int fd = ::open(flag_file, O_WRONLY | O_CREAT | O_CLOEXEC, 0664);
  if (fd < 0 || ::close(fd) != 0) {
    fail_errno(std::string("cannot create ") + flag_file);
  }
}

std::string read_file(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    fail_errno(std::string("cannot open ") + path);
  }
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// What the program hands over in one step.
struct StepFiles {
  std::string temperatures;
  std::string model_time;
};

// Plays the plotting side for the steps of one run: turnaround per step is
// appended to turnaround_us, the files read after each step to files.
void play_steps(const DirectoryWatch& watch, int steps, std::vector<double>& turnaround_us,
                std::vector<StepFiles>& files) {
  files.clear();
  for (int step = 0; step < steps; ++step) {
    // The clock starts before the flag is made: the program may wake up and
    // take this process's core before the call that creates the flag returns.
    const auto asked = Clock::now();
    create_flag();
    if (!wait_for_flag_gone(watch, flag_file, wait_limit)) {
      fail("soiltemp did not take the flag of step " + std::to_string(step + 1));
    }
    const auto gone = Clock::now();
    turnaround_us.push_back(microseconds(gone - asked));
    files.push_back({read_file(temperature_file), read_file(message_file)});
  }
}

// One whole run with the program already listening: all its steps, then the key press.
void timed_run(const char* program, int steps, std::vector<double>& turnaround_us,
               std::vector<StepFiles>& files) {
  const DirectoryWatch watch(".", Watching::departures);
  const Child child = start_program(program);
  wait_until_waiting_for_flag(child.pid);
  play_steps(watch, steps, turnaround_us, files);
  ::close(child.key_fd);
  reap(child);
}

// One whole run as an instant plotting side sees it: the first flag comes at
// once, and the run ends when the program has exited. Milliseconds.
double whole_run(const char* program, int steps) {
  std::vector<double> ignored_us;
  std::vector<StepFiles> ignored_files;
  const DirectoryWatch watch(".", Watching::departures);
  const auto start = Clock::now();
  const Child child = start_program(program);
  play_steps(watch, steps, ignored_us, ignored_files);
  ::close(child.key_fd);
  reap(child);
  return microseconds(Clock::now() - start) / 1000.0;
}

// The floor: the file work of a step for the same content, done here without
// any waiting or waking — create the flag (timed like the turnaround),
// truncate-write-close both files, delete the flag — followed by the plotting
// side's reading of the files, which is not timed. That keeps
// the file system's state between steps like in a real run: on ext4, for
// one, truncating a file blocks until the previous contents are on disk.
void floor_steps(const std::vector<StepFiles>& files, std::vector<double>& floor_us) {
  for (const StepFiles& step : files) {
    const auto asked = Clock::now();
    create_flag();
    write_result_file(temperature_file, step.temperatures);
    write_result_file(message_file, step.model_time);
    delete_flag(flag_file);
    floor_us.push_back(microseconds(Clock::now() - asked));
    read_file(temperature_file);
    read_file(message_file);
  }
}

// What the kernel has accounted to a process so far.
struct CpuAccount {
  double on_cpu_ns = 0;      // CPU time, user and system
  long long times_run = -1;  // times it was put on a CPU, about its wake-ups; -1 when unknown
};

// The scheduler's own account (ns) when the kernel keeps one, otherwise user
// plus system clock ticks.
CpuAccount cpu_account(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  unsigned long long on_cpu_ns = 0;
  unsigned long long times_run = 0;
  if (std::sscanf(read_proc_file(proc + "/schedstat").c_str(), "%llu %*u %llu", &on_cpu_ns,
                  &times_run) == 2) {
    return {static_cast<double>(on_cpu_ns), static_cast<long long>(times_run)};
  }
  const std::string stat = read_proc_file(proc + "/stat");
  const auto name_end = stat.rfind(')');
  unsigned long long utime = 0;
  unsigned long long stime = 0;
  if (name_end == std::string::npos ||
      std::sscanf(stat.c_str() + name_end + 1,
                  " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) {
    fail("cannot read the CPU time of soiltemp from " + proc);
  }
  return {static_cast<double>(utime + stime) * 1e9 / static_cast<double>(::sysconf(_SC_CLK_TCK))};
}

struct IdleCost {
  double cpu_percent;    // of one core
  double wakeups_per_s;  // negative when the kernel does not count them
};

// What a program waiting for a flag that never comes uses over the given
// time, its start-up left out.
IdleCost idle_cost(const char* program, double seconds) {
  const Child child = start_program(program);
  wait_until_waiting_for_flag(child.pid);
  const CpuAccount before = cpu_account(child.pid);
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const CpuAccount after = cpu_account(child.pid);
  const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
  ::kill(child.pid, SIGTERM);
  ::close(child.key_fd);
  ::waitpid(child.pid, nullptr, 0);
  running_child = -1;
  const double wakeups =
      before.times_run < 0 ? -1.0 : static_cast<double>(after.times_run - before.times_run);
  return {(after.on_cpu_ns - before.on_cpu_ns) / (wall_s * 1e9) * 100.0, wakeups / wall_s};
}

// What the command line asks for.
struct BenchOptions {
  std::string program = SOILTEMP_PROGRAM;       // the soiltemp measured, made absolute
  std::string parent_dir = SOILTEMP_BENCH_DIR;  // where its run directory is made
  int runs = 10;
  double idle_seconds = 3.0;
};

BenchOptions parse_options(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--runs") {
      options.runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--idle-seconds") {
      options.idle_seconds = std::atof(argv[i + 1]);
    } else if (option == "--program") {
      options.program = argv[i + 1];
    } else if (option == "--dir") {
      options.parent_dir = argv[i + 1];
    } else {
      fail("unknown option " + option);
    }
  }
  if (argc % 2 == 0) {
    fail("usage: turnaround_bench [--runs N] [--idle-seconds S] [--program PATH] [--dir DIR]");
  }
  options.program = std::filesystem::absolute(options.program).string();
  return options;
}

// A fresh directory in parent_dir, made the current one: the program runs
// in it, and so does the floor.
void enter_fresh_run_directory(const std::string& parent_dir) {
  std::string dir_template = parent_dir + "/soiltemp-run-XXXXXX";
  if (::mkdtemp(dir_template.data()) == nullptr) {
    fail_errno("cannot create a run directory in " + parent_dir);
  }
  run_dir = dir_template;
  if (::chdir(run_dir.c_str()) != 0) {
    fail_errno("cannot enter " + run_dir);
  }
}

void remove_run_directory(const std::string& parent_dir) {
  if (::chdir(parent_dir.c_str()) != 0) {
    fail_errno("cannot leave " + run_dir);
  }
  std::filesystem::remove_all(run_dir);
}

// Everything measured, before it is summed up.
struct Measurements {
  int steps = 0;
  std::vector<double> turnaround_us;
  std::vector<double> floor_us;
  std::vector<double> run_ms;
  IdleCost idle{0, 0};
};

Measurements measure(const BenchOptions& options) {
  const char* program = options.program.c_str();
  Measurements m;
  m.steps = full_run_steps();
  std::vector<StepFiles> files;
  for (int run = 0; run < options.runs; ++run) {
    timed_run(program, m.steps, m.turnaround_us, files);
  }
  for (int run = 0; run < options.runs; ++run) {
    floor_steps(files, m.floor_us);
  }
  m.run_ms.reserve(static_cast<std::size_t>(options.runs));
  for (int run = 0; run < options.runs; ++run) {
    m.run_ms.push_back(whole_run(program, m.steps));
  }
  // No idle run at all for 0 s: a second pass on another file system needs none.
  if (options.idle_seconds > 0) {
    m.idle = idle_cost(program, options.idle_seconds);
  }
  return m;
}

void print_figure(const char* name, const std::string& value) {
  std::cout << name << ' ' << value << '\n';
}

void print_figures(const BenchOptions& options, const Measurements& m) {
  print_figure("runs", std::to_string(options.runs));
  print_figure("steps_per_run", std::to_string(m.steps));
  print_figure("turnaround_median_us", fixed_number(percentile(m.turnaround_us, 50), 1));
  print_figure("turnaround_p90_us", fixed_number(percentile(m.turnaround_us, 90), 1));
  print_figure("turnaround_p99_us", fixed_number(percentile(m.turnaround_us, 99), 1));
  print_figure("floor_median_us", fixed_number(percentile(m.floor_us, 50), 1));
  print_figure("floor_p90_us", fixed_number(percentile(m.floor_us, 90), 1));
  print_figure("floor_p99_us", fixed_number(percentile(m.floor_us, 99), 1));
  if (options.idle_seconds > 0) {
    print_figure("idle_seconds", fixed_number(options.idle_seconds, 1));
    print_figure("idle_cpu_percent", fixed_number(m.idle.cpu_percent, 3));
    print_figure("idle_wakeups_per_s", fixed_number(m.idle.wakeups_per_s, 0));
  }
  print_figure("run_wall_ms", fixed_number(percentile(m.run_ms, 50), 2));
}

}  // namespace

int main(int argc, char** argv) {
  const BenchOptions options = parse_options(argc, argv);
  enter_fresh_run_directory(options.parent_dir);
  const Measurements measured = measure(options);
  remove_run_directory(options.parent_dir);
  print_figures(options, measured);
  return 0;
}
