// A stand-in for soiltemp that plays the simulation's side of the flag
// protocol from a script directory, so that tests can hand the viewer files
// that the real simulation never writes.
//
// FAKE_SCRIPT_DIR names the directory. The fake writes its process id into
// "pid" there, then for step k = 1, 2, … waits for the flag and looks for:
//   k.exit    exit at once with the status written in it
//   k.hang    never answer
//   k.csv     the temperature file's content (else a valid profile)
//   k.nocsv   no temperature file at all
//   k.msg     the message file's content (else the model time k h)
//   k.err     a line to write to standard error at this step
//   k.keepflag  from this step on, the flag is not deleted (as when the
//             directory does not let us): the content goes to standard
//             error at every step, and the next step follows at once
// It stops after the step whose time reaches 72 h and waits for end of input.
//
// Should it be ended by SIGTERM after its parent has gone (the kernel's
// parent-death signal, not a viewer that ended it), it leaves a file
// "orphaned" in the script directory, so that a test can tell the two apart.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "exchange/exchange_files.hpp"
#include "exchange/flag_wait.hpp"

namespace {

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

// A failure with a result file or the flag, said as soiltemp says it.
void complain(const std::string& error) {
  if (!error.empty()) {
    std::cerr << "soiltemp: " << error << '\n' << std::flush;
  }
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t parent = 0;
const char* orphan_marker = nullptr;

void on_sigterm(int) {
  if (::getppid() != parent) {
    const int fd = ::open(orphan_marker, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::close(fd);
    }
  }
  ::_exit(143);
}

std::string valid_profile(int step) {
  std::ostringstream out;
  for (int i = 1; i <= 14; ++i) {
    out << 2 * i - 1 << ", " << 20 + 0.01 * step << ", " << 20 - 0.01 * i << '\n';
  }
  return out.str();
}

}  // namespace

int main() {
  const char* dir_env = std::getenv("FAKE_SCRIPT_DIR");
  if (dir_env == nullptr) {
    std::cerr << "fake_soiltemp: FAKE_SCRIPT_DIR is not set\n";
    return 2;
  }
  const std::string script = dir_env;
  const std::string marker = script + "/orphaned";
  parent = ::getppid();
  orphan_marker = marker.c_str();
  std::signal(SIGTERM, on_sigterm);
  std::ofstream(script + "/pid") << ::getpid() << '\n';

  const DirectoryWatch watch(".", Watching::arrivals);
  std::string keep_flag_complaint;
  bool keep_flag = false;
  for (int step = 1;; ++step) {
    wait_for_flag(watch, flag_file);
    const std::string base = script + "/" + std::to_string(step);
    if (exists(base + ".exit")) {
      return std::atoi(slurp(base + ".exit").c_str());
    }
    if (exists(base + ".hang")) {
      while (true) {
        ::pause();
      }
    }
    if (exists(base + ".nocsv")) {
      std::remove(temperature_file);
    } else {
      complain(write_result_file(
          temperature_file, exists(base + ".csv") ? slurp(base + ".csv") : valid_profile(step)));
    }
    complain(write_result_file(
        message_file, exists(base + ".msg") ? slurp(base + ".msg") : std::to_string(step)));
    std::cout << "t = " << step << '\n' << std::flush;
    if (exists(base + ".err")) {
      std::cerr << slurp(base + ".err") << std::flush;
    }
    if (exists(base + ".keepflag")) {
      keep_flag = true;
      keep_flag_complaint = slurp(base + ".keepflag");
    }
    if (keep_flag) {
      std::cerr << keep_flag_complaint << std::flush;
    } else {
      complain(delete_flag(flag_file));
    }
    if (step >= 72) {
      break;
    }
  }
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) > 0) {
  }
  return 0;
}
