#include "viewer/simulation.hpp"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How long the simulation may take to end after its key press (ms).
constexpr std::chrono::milliseconds exit_timeout{10000};

// The simulation --sim names; "" when it can be started.
std::string check_wanted(const std::string& wanted, std::string& path) {
  // The child starts in the run directory, so a relative path must be made
  // absolute; a bare name is looked up on PATH.
  path = wanted.find('/') == std::string::npos ? wanted : fs::absolute(wanted).string();
  // Checked before the run directory is made, so that a mistyped --sim
  // leaves no empty run behind.
  if (path.find('/') == std::string::npos) {
    return is_on_path(path) ? "" : "cannot start " + path + ": not found on PATH";
  }
  if (const int error = check_executable(path); error != 0) {
    return "cannot start " + path + ": " + std::strerror(error);
  }
  return {};
}

}  // namespace

std::string find_simulation(const std::string& wanted, std::string& path) {
  if (!wanted.empty()) {
    return check_wanted(wanted, path);
  }
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return "cannot find where soilview is (" + error.message() + "); use --sim PATH";
  }
  // The build writes every program into one bin/ folder, and installs them
  // into one: soiltemp is beside soilview in both.
  const fs::path beside = self.parent_path() / "soiltemp";
  if (check_executable(beside.string()) == 0) {
    path = beside.string();
    return {};
  }
  return "cannot find soiltemp (looked for " + beside.string() + "); use --sim PATH";
}

std::string start_simulation(Simulation& sim, const std::string& dir) {
  if (const int error = start_child({sim.path}, dir, ChildOutput::separate, sim.process);
      error != 0) {
    return "cannot start " + sim.path + ": " + std::strerror(error);
  }
  return {};
}

const ChildMessages& said_by(const Simulation* sim) {
  static const ChildMessages nothing;
  return sim != nullptr ? sim->said : nothing;
}

std::string simulation_name(const Simulation& sim) {
  return fs::path(sim.path).filename().string();
}

void collect_output(Simulation& sim) {
  drain_child_stdout(sim.process, sim.output);
  std::string said;
  drain_child_stderr(sim.process, said);
  if (sim.process.stderr_fd < 0) {
    add_child_output(sim.said, said);
    finish_child_output(sim.said);
  } else if (!said.empty()) {
    add_child_output(sim.said, said);
  }
}

std::string press_key_and_wait(Simulation& sim) {
  close_child_stdin(sim.process);
  if (!wait_for_child(sim.process, exit_timeout)) {
    return sim.path + " did not exit within " + std::to_string(exit_timeout.count() / 1000) +
           " s of its key press";
  }
  return {};
}
