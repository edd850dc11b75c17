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
// It stops after the step whose time reaches 72 h and waits for end of input.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "exchange_files.hpp"
#include "flag_wait.hpp"

namespace {

bool exists(const std::string& path) {
  return ::access(path.c_str(), F_OK) == 0;
}

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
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
  std::ofstream(script + "/pid") << ::getpid() << '\n';

  const DirectoryWatch watch(".", Watching::arrivals);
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
      write_result_file(temperature_file,
                        exists(base + ".csv") ? slurp(base + ".csv") : valid_profile(step));
    }
    write_result_file(message_file,
                      exists(base + ".msg") ? slurp(base + ".msg") : std::to_string(step));
    std::cout << "t = " << step << '\n' << std::flush;
    delete_flag(flag_file);
    if (step >= 72) {
      break;
    }
  }
  char key = 0;
  while (::read(STDIN_FILENO, &key, 1) > 0) {
  }
  return 0;
}
