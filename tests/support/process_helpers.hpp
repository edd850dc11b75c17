// Running a program for a test: in a given directory, with standard output
// and error into files, every wait bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.hpp"

// A program started by start_program.
struct StartedProgram {
  pid_t pid = -1;
  std::filesystem::path stdout_path;  // where its standard output goes
  std::filesystem::path stderr_path;  // where its standard error goes
};

// How a program ended.
struct ProgramResult {
  bool finished = false;  // false: killed after the timeout
  int exit_code = -1;     // exit status, or -1 when it was killed by a signal
  int signal = 0;         // the signal that killed it, or 0
  std::string out;        // its standard output
  std::string err;        // its standard error
};

// Starts argv in cwd with extra "NAME=value" entries added to our
// environment (replacing ours of the same name); standard input is /dev/null.
StartedProgram start_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                             const std::vector<std::string>& extra_env = {});

// Waits for it at most timeout (then kills it) and collects its output.
ProgramResult finish_program(const StartedProgram& program, std::chrono::milliseconds timeout);

// start_program and finish_program in one.
ProgramResult run_program(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                          const std::vector<std::string>& extra_env = {},
                          std::chrono::milliseconds timeout = std::chrono::seconds{60});

// A fake (simulation or gnuplot) that soilview started for a test, found
// through the pid file the fake writes. Its parent is soilview, which must
// end and reap it: once soilview has exited the fake must not exist at all.
// Had soilview not ended it, the kernel's parent-death signal would, but
// only after soilview had gone: the fake simulation then leaves a file
// "orphaned" beside its pid file, which gone() also looks for.
// Whatever the test's outcome, the fake is killed when the guard goes, so
// that nothing leaks.
struct FakeProcessGuard {
  FakeProcessGuard(std::filesystem::path pid_file, std::filesystem::path program);
  ~FakeProcessGuard();
  FakeProcessGuard(const FakeProcessGuard&) = delete;
  FakeProcessGuard& operator=(const FakeProcessGuard&) = delete;
  // The fake's process id, or -1 while it has not written its pid file.
  pid_t pid() const;
  // True when the fake has started, no process with its id is left and it
  // was not ended by its parent's death.
  bool gone() const;
  // True when the fake simulation was ended by its parent's death.
  bool orphaned() const;

  std::filesystem::path pid_file;
  std::filesystem::path program;
};

// The ids of the processes whose parent is pid.
std::vector<pid_t> children_of(pid_t pid);

// True while a process with this id exists and has not ended (a zombie,
// ended but not yet reaped, counts as ended).
bool process_is_running(pid_t pid);
