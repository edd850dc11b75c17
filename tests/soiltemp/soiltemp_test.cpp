// End-to-end: plays the plotting program against the built soiltemp in a
// fresh directory. Every wait is bounded.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/files.hpp"
#include "support/golden_file.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using clock_type = std::chrono::steady_clock;

constexpr int steps_per_run = 128;

// The simulation as a child process: its standard output and error are
// collected; its standard input is a pipe, or a terminal the test provides.
// prepare, when given, runs in the child just before the program starts.
struct Simulation {
  pid_t pid = -1;
  int input = -1;   // write end of its standard input (pipe case)
  int output = -1;  // read end of its standard output
  int errors = -1;  // read end of its standard error
  std::string out;
  std::string err;
  int status = -1;

  Simulation(const fs::path& dir, int terminal = -1, void (*prepare)() = nullptr) {
    int in_pipe[2], out_pipe[2], err_pipe[2];
    EXPECT_EQ(pipe2(in_pipe, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(out_pipe, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err_pipe, O_CLOEXEC), 0);
    pid = fork();
    if (pid == 0) {
      dup2(terminal >= 0 ? terminal : in_pipe[0], STDIN_FILENO);
      dup2(out_pipe[1], STDOUT_FILENO);
      dup2(err_pipe[1], STDERR_FILENO);
      umask(0);  // so that the files show the program's own permission bits
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);  // a test that ends it by SIGQUIT leaves no core
      if (chdir(dir.c_str()) != 0) _exit(126);
      if (prepare != nullptr) prepare();
      execl(SOILTEMP_PATH, "soiltemp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    input = in_pipe[1];
    output = out_pipe[0];
    errors = err_pipe[0];
    fcntl(output, F_SETFL, O_NONBLOCK);
    fcntl(errors, F_SETFL, O_NONBLOCK);
  }

  ~Simulation() {
    if (pid > 0 && status < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    for (const int fd : {input, output, errors}) {
      if (fd >= 0) close(fd);
    }
  }

  // Moves whatever the child has written so far into out and err.
  void collect() {
    char buffer[4096];
    ssize_t n;
    while (output >= 0 && (n = read(output, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    while (errors >= 0 && (n = read(errors, buffer, sizeof buffer)) > 0) err.append(buffer, n);
  }

  // Closes the test's end of a pipe the child writes to: nobody reads it any more.
  static void stop_reading(int& fd) {
    close(fd);
    fd = -1;
  }

  bool wait_for_output(const std::string& text, std::chrono::milliseconds limit) {
    const auto deadline = clock_type::now() + limit;
    while (clock_type::now() < deadline) {
      collect();
      if (out.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  void close_input() {
    close(input);
    input = -1;
  }

  // True when the child has ended within the limit; its status is then set.
  bool wait_for_exit(std::chrono::milliseconds limit) {
    const auto deadline = clock_type::now() + limit;
    while (clock_type::now() < deadline) {
      collect();
      if (waitpid(pid, &status, WNOHANG) == pid) {
        collect();
        return true;
      }
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }

  // True when the child has stopped within the limit; stop_signal is then set.
  bool wait_for_stop(std::chrono::milliseconds limit, int& stop_signal) {
    const auto deadline = clock_type::now() + limit;
    while (clock_type::now() < deadline) {
      int now = 0;
      if (waitpid(pid, &now, WNOHANG | WUNTRACED) == pid) {
        if (!WIFSTOPPED(now)) {
          status = now;  // ended instead
          return false;
        }
        stop_signal = WSTOPSIG(now);
        return true;
      }
      std::this_thread::sleep_for(2ms);
    }
    return false;
  }
};

void create_flag(const TempDir& dir) {
  std::ofstream(dir / "Ready.flg").put('\n');
}

bool wait_until_gone(const fs::path& path, std::chrono::milliseconds limit) {
  const auto deadline = clock_type::now() + limit;
  while (fs::exists(path)) {
    if (clock_type::now() > deadline) return false;
    std::this_thread::sleep_for(200us);
  }
  return true;
}

std::string time_line(int step) {
  std::ostringstream expected;
  expected << "t = " << step * (17.0 / 30.0);
  return expected.str();
}

// Checks one CSV file; returns the largest |T - Ta| in it.
double check_csv(const std::string& text, int step) {
  EXPECT_EQ(text.back(), '\n') << "step " << step;
  const auto lines = split(text, '\n');
  EXPECT_EQ(lines.size(), 14u) << "step " << step;
  double largest = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string depth = std::to_string(2 * i + 1) + ", ";
    EXPECT_EQ(lines[i].rfind(depth, 0), 0u) << "step " << step << ": " << lines[i];
    double z = 0, T = 0, Ta = 0;
    char sep1 = 0, sep2 = 0;
    std::istringstream fields(lines[i]);
    fields >> z >> sep1 >> T >> sep2 >> Ta;
    EXPECT_TRUE(fields && sep1 == ',' && sep2 == ',' && fields.peek() == EOF) << lines[i];
    EXPECT_GT(T, 9.0);
    EXPECT_LT(T, 31.0);
    largest = std::max(largest, std::abs(T - Ta));
  }
  return largest;
}

// ---- The protocol ---------------------------------------------------------

TEST(Simulation, FullRunHandsOverEveryStep) {
  // The files of steps 1 and 128, byte for byte as first made.
  const GoldenSections golden = read_golden_file(SOILTEMP_GOLDEN_FILE);
  ASSERT_FALSE(golden.empty()) << SOILTEMP_GOLDEN_FILE;
  TempDir dir;
  Simulation sim(dir.path);
  double largest = 0;
  for (int step = 1; step <= steps_per_run; ++step) {
    create_flag(dir);
    ASSERT_TRUE(wait_until_gone(dir / "Ready.flg", 10s)) << "step " << step;
    const std::string csv = read_file(dir / "Soil Temperature.csv");
    largest = std::max(largest, check_csv(csv, step));
    const std::string time = read_file(dir / "Plotwatch.msg");
    EXPECT_EQ("t = " + time, time_line(step));  // no line feed after the time
    const std::string pinned = "step " + std::to_string(step);
    if (golden.contains(pinned + " Soil Temperature.csv")) {
      EXPECT_EQ(csv, golden_text(golden.at(pinned + " Soil Temperature.csv"))) << pinned;
      EXPECT_EQ(time, golden.at(pinned + " Plotwatch.msg").at(0)) << pinned;
    }
  }
  EXPECT_NEAR(largest, 0.45, 0.03);
  EXPECT_EQ(fs::status(dir / "Soil Temperature.csv").permissions() & fs::perms::all,
            static_cast<fs::perms>(0664));
  EXPECT_EQ(fs::status(dir / "Plotwatch.msg").permissions() & fs::perms::all,
            static_cast<fs::perms>(0664));

  ASSERT_TRUE(sim.wait_for_output("Press any key to exit.\n", 5s));
  std::this_thread::sleep_for(50ms);
  sim.collect();
  EXPECT_FALSE(fs::exists(dir / "Ready.flg"));
  EXPECT_TRUE(sim.err.empty()) << sim.err;
  // Still waiting for its key; end of input is the key.
  EXPECT_EQ(waitpid(sim.pid, nullptr, WNOHANG), 0);
  sim.close_input();
  ASSERT_TRUE(sim.wait_for_exit(5s));
  EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);

  std::string expected;
  for (int step = 1; step <= steps_per_run; ++step) expected += time_line(step) + "\n";
  expected += "Press any key to exit.\n";
  EXPECT_EQ(sim.out, expected);
}

TEST(Simulation, NoStepRunsWithoutTheFlag) {
  TempDir dir;
  Simulation sim(dir.path);
  std::this_thread::sleep_for(300ms);
  sim.collect();
  EXPECT_EQ(sim.out, "");
  EXPECT_FALSE(fs::exists(dir / "Soil Temperature.csv"));
  EXPECT_FALSE(fs::exists(dir / "Plotwatch.msg"));

  // A flag moved into place (as careful writers do) counts as well.
  std::ofstream(dir / "flag.tmp").put('\n');
  fs::rename(dir / "flag.tmp", dir / "Ready.flg");
  ASSERT_TRUE(wait_until_gone(dir / "Ready.flg", 2s));
  EXPECT_EQ(read_file(dir / "Plotwatch.msg"), "0.566667");
  std::this_thread::sleep_for(100ms);
  sim.collect();
  EXPECT_EQ(sim.out, "t = 0.566667\n");
}

TEST(Simulation, FlagPresentAtStartRunsTheFirstStepAtOnce) {
  TempDir dir;
  create_flag(dir);
  Simulation sim(dir.path);
  ASSERT_TRUE(wait_until_gone(dir / "Ready.flg", 2s));
  EXPECT_TRUE(sim.wait_for_output("t = 0.566667\n", 1s));
}

// A flag that cannot be deleted lets the steps follow one another; the run
// still ends, and the failure is reported.
TEST(Simulation, UndeletableFlagRunsEveryStepAndEnds) {
  TempDir dir;
  fs::create_directory(dir / "Ready.flg");
  Simulation sim(dir.path);
  sim.close_input();
  ASSERT_TRUE(sim.wait_for_exit(20s));
  EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);
  EXPECT_EQ(std::count(sim.out.begin(), sim.out.end(), '\n'), steps_per_run + 1);
  EXPECT_EQ(read_file(dir / "Plotwatch.msg"), "72.5333");
  const auto errors = split(sim.err, '\n');
  ASSERT_EQ(errors.size(), static_cast<std::size_t>(steps_per_run));
  EXPECT_EQ(errors[0], "soiltemp: Ready.flg: cannot delete: Is a directory");
}

// One result file that cannot be written: the failure is reported every
// step, the other file is still right, and the run completes.
TEST(Simulation, UnwritableResultFileIsReportedAndTheRunGoesOn) {
  struct Case {
    const char* blocked;
    const char* other;
    const char* reason;
    bool link_to_full;
  };
  for (const Case c :
       {Case{"Soil Temperature.csv", "Plotwatch.msg", "cannot create: Is a directory", false},
        Case{"Plotwatch.msg", "Soil Temperature.csv", "cannot write: No space left on device",
             true},
        Case{"Soil Temperature.csv", "Plotwatch.msg", "cannot write: No space left on device",
             true}}) {
    SCOPED_TRACE(std::string(c.blocked) + " " + c.reason);
    TempDir dir;
    if (c.link_to_full) {
      fs::create_symlink("/dev/full", dir / c.blocked);
    } else {
      fs::create_directory(dir / c.blocked);
    }
    Simulation sim(dir.path);
    for (int step = 1; step <= steps_per_run; ++step) {
      create_flag(dir);
      ASSERT_TRUE(wait_until_gone(dir / "Ready.flg", 10s)) << "step " << step;
      const std::string other = read_file(dir / c.other);
      if (std::string(c.other) == "Plotwatch.msg") {
        EXPECT_EQ("t = " + other, time_line(step));
      } else {
        check_csv(other, step);
      }
    }
    sim.close_input();
    ASSERT_TRUE(sim.wait_for_exit(5s));
    EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);
    const auto errors = split(sim.err, '\n');
    ASSERT_EQ(errors.size(), static_cast<std::size_t>(steps_per_run));
    EXPECT_EQ(errors.front(), std::string("soiltemp: ") + c.blocked + ": " + c.reason);
    EXPECT_EQ(std::count(sim.out.begin(), sim.out.end(), '\n'), steps_per_run + 1);
  }
}

// A console that is closed, or a pipe whose reader has gone, costs the run
// nothing: with a result file failing too (an error line every step), all
// steps are handed over, what still reaches the console is unchanged, and the
// run ends as usual.
TEST(Simulation, ClosedOrBrokenConsoleLosesNoStep) {
  enum class Console { read, unread, closed };
  struct Case {
    Console out;
    Console err;
    const char* name;
    void (*prepare)();  // closes what is closed, in the child
  };
  for (const Case c : {
           Case{Console::read, Console::unread, "standard error unread", nullptr},
           Case{Console::unread, Console::read, "standard output unread", nullptr},
           Case{Console::unread, Console::unread, "both unread", nullptr},
           Case{Console::read, Console::closed, "standard error closed",
                [] { close(STDERR_FILENO); }},
           Case{Console::closed, Console::read, "standard output closed",
                [] { close(STDOUT_FILENO); }},
           Case{Console::closed, Console::closed, "both closed",
                [] {
                  close(STDOUT_FILENO);
                  close(STDERR_FILENO);
                }},
       }) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory(dir / "Soil Temperature.csv");
    Simulation sim(dir.path, -1, c.prepare);
    if (c.out == Console::unread) Simulation::stop_reading(sim.output);
    if (c.err == Console::unread) Simulation::stop_reading(sim.errors);
    for (int step = 1; step <= steps_per_run; ++step) {
      create_flag(dir);
      ASSERT_TRUE(wait_until_gone(dir / "Ready.flg", 10s)) << "step " << step;
      EXPECT_EQ("t = " + read_file(dir / "Plotwatch.msg"), time_line(step));
    }
    sim.close_input();
    ASSERT_TRUE(sim.wait_for_exit(5s));
    EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);
    EXPECT_TRUE(fs::is_directory(dir / "Soil Temperature.csv"));
    if (c.out == Console::read) {
      std::string expected;
      for (int step = 1; step <= steps_per_run; ++step) expected += time_line(step) + "\n";
      EXPECT_EQ(sim.out, expected + "Press any key to exit.\n");
    }
    if (c.err == Console::read) {
      EXPECT_EQ(
          split(sim.err, '\n'),
          std::vector<std::string>(
              steps_per_run, "soiltemp: Soil Temperature.csv: cannot create: Is a directory"));
    }
  }
}

// ---- The final key press on a terminal -------------------------------------

struct Terminal {
  int master = -1;
  int slave = -1;
  Terminal() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
  ~Terminal() {
    close(master);
    close(slave);
  }
  termios settings() const {
    termios now{};
    tcgetattr(slave, &now);
    return now;
  }
  bool wait_for_line_mode(bool on, std::chrono::milliseconds limit) const {
    const auto deadline = clock_type::now() + limit;
    while (clock_type::now() < deadline) {
      if (((settings().c_lflag & ICANON) != 0) == on) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
};

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

TEST(KeyPress, OneKeyOnATerminalEndsTheRunAndRestoresIt) {
  TempDir dir;
  fs::create_directory(dir / "Ready.flg");  // run straight to the end
  Terminal terminal;
  const termios before = terminal.settings();
  Simulation sim(dir.path, terminal.slave);
  ASSERT_TRUE(sim.wait_for_output("Press any key to exit.\n", 20s));
  // The key counts without Enter and is not echoed.
  ASSERT_TRUE(terminal.wait_for_line_mode(false, 2s));
  EXPECT_EQ(terminal.settings().c_lflag & ECHO, 0u);
  ASSERT_EQ(write(terminal.master, "x", 1), 1);
  ASSERT_TRUE(sim.wait_for_exit(5s));
  EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

TEST(KeyPress, SignalWhileWaitingRestoresTheTerminalAndEndsByTheSignal) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    fs::create_directory(dir / "Ready.flg");
    Terminal terminal;
    const termios before = terminal.settings();
    Simulation sim(dir.path, terminal.slave);
    ASSERT_TRUE(sim.wait_for_output("Press any key to exit.\n", 20s));
    ASSERT_TRUE(terminal.wait_for_line_mode(false, 2s));
    kill(sim.pid, signal_number);
    ASSERT_TRUE(sim.wait_for_exit(5s));
    EXPECT_TRUE(WIFSIGNALED(sim.status) && WTERMSIG(sim.status) == signal_number);
    EXPECT_TRUE(same_settings(terminal.settings(), before));
  }
}

// Ctrl-Z (or a stop for reading or setting the terminal from the
// background) gives the terminal back before the stop; on SIGCONT, as after
// `fg`, the key settings return and one key still ends the run. A stop the
// program cannot catch (SIGSTOP), after which the shell restores its own
// settings, is followed by the key settings as well.
TEST(KeyPress, StopAndContinueRestoreTheTerminalAndKeepWaiting) {
  for (const int stop_signal : {SIGTSTP, SIGTTIN, SIGTTOU, SIGSTOP}) {
    SCOPED_TRACE(stop_signal);
    TempDir dir;
    fs::create_directory(dir / "Ready.flg");
    Terminal terminal;
    const termios before = terminal.settings();
    // Its own process group, whose parent (the test) is outside it in the
    // same session: a group without such a parent (orphaned) never stops.
    Simulation sim(dir.path, terminal.slave, [] { setpgid(0, 0); });
    ASSERT_TRUE(sim.wait_for_output("Press any key to exit.\n", 20s));
    ASSERT_TRUE(terminal.wait_for_line_mode(false, 2s));
    kill(sim.pid, stop_signal);
    int stopped_by = 0;
    ASSERT_TRUE(sim.wait_for_stop(5s, stopped_by));
    EXPECT_EQ(stopped_by, stop_signal);
    if (stop_signal == SIGSTOP) {
      tcsetattr(terminal.slave, TCSANOW, &before);  // as the shell does
    }
    EXPECT_TRUE(same_settings(terminal.settings(), before));

    kill(sim.pid, SIGCONT);
    ASSERT_TRUE(terminal.wait_for_line_mode(false, 2s));
    EXPECT_EQ(terminal.settings().c_lflag & ECHO, 0u);
    EXPECT_FALSE(sim.wait_for_exit(100ms)) << "the wait must go on until the key";
    ASSERT_EQ(write(terminal.master, "x", 1), 1);
    ASSERT_TRUE(sim.wait_for_exit(5s));
    EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);
    EXPECT_TRUE(same_settings(terminal.settings(), before));
  }
}

// Where a stop cannot happen (a process group with no parent outside it in
// its session ignores Ctrl-Z), the wait goes straight on with the key settings.
TEST(KeyPress, CtrlZThatCannotStopKeepsWaitingWithTheKeySettings) {
  TempDir dir;
  fs::create_directory(dir / "Ready.flg");
  Terminal terminal;
  const termios before = terminal.settings();
  Simulation sim(dir.path, terminal.slave, [] { setsid(); });
  ASSERT_TRUE(sim.wait_for_output("Press any key to exit.\n", 20s));
  ASSERT_TRUE(terminal.wait_for_line_mode(false, 2s));
  kill(sim.pid, SIGTSTP);
  int stopped_by = 0;
  EXPECT_FALSE(sim.wait_for_stop(200ms, stopped_by)) << "stopped by " << stopped_by;
  EXPECT_TRUE(terminal.wait_for_line_mode(false, 2s));
  EXPECT_EQ(terminal.settings().c_lflag & ECHO, 0u);
  ASSERT_EQ(write(terminal.master, "x", 1), 1);
  ASSERT_TRUE(sim.wait_for_exit(5s));
  EXPECT_TRUE(WIFEXITED(sim.status) && WEXITSTATUS(sim.status) == 0);
  EXPECT_TRUE(same_settings(terminal.settings(), before));
}

// ---- Started by hand at a terminal -----------------------------------------

// Nobody asks for a step: after a few seconds one line on standard error says
// what it waits for; standard output stays empty and the run goes on as ever.
TEST(Terminal, UnansweredStartSaysOnceWhatItWaitsFor) {
  TempDir dir;
  Terminal terminal;
  Simulation sim(dir.path, terminal.slave);
  const std::string line = "soiltemp: waiting for a plotting program to create Ready.flg in " +
                           fs::canonical(dir.path).string() + " (soilview --attach " +
                           fs::canonical(dir.path).string() +
                           " is one; soiltemp takes no options)\n";
  const auto deadline = clock_type::now() + 15s;
  while (sim.err.empty() && clock_type::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    sim.collect();
  }
  std::this_thread::sleep_for(100ms);
  sim.collect();
  EXPECT_EQ(sim.err, line);
  EXPECT_EQ(sim.out, "");
  EXPECT_TRUE(fs::is_empty(dir.path));

  create_flag(dir);
  ASSERT_TRUE(wait_until_gone(dir / "Ready.flg", 2s));
  EXPECT_TRUE(sim.wait_for_output("t = 0.566667\n", 1s));
  EXPECT_EQ(sim.out, "t = 0.566667\n");
  EXPECT_EQ(sim.err, line);
}

// A plotter that asks at once, and then pauses for longer than that, never
// makes it speak.
TEST(Terminal, AnsweredStartSaysNothing) {
  TempDir dir;
  create_flag(dir);
  Terminal terminal;
  Simulation sim(dir.path, terminal.slave);
  ASSERT_TRUE(wait_until_gone(dir / "Ready.flg", 2s));
  std::this_thread::sleep_for(4s);
  sim.collect();
  EXPECT_EQ(sim.out, "t = 0.566667\n");
  EXPECT_EQ(sim.err, "");
}

}  // namespace
