// The simulation soilview starts in launch mode: finding the program,
// starting it in the run directory, reading what it writes, and its end.
#pragma once

#include <string>

#include "process/child_process.hpp"
#include "viewer/child_messages.hpp"

// The simulation started, and what it has written so far.
struct Simulation {
  std::string path;      // a bare name looked up on PATH, else an absolute path
  ChildProcess process;  // running once started
  std::string output;    // what it printed (the latest 64 KiB)
  ChildMessages said;    // what it wrote to its standard error
};

// Sets path to the program to start: wanted (--sim) when given, else
// soiltemp beside this program (in the build tree's bin/ and installed).
// Empty, or the one line saying why there is none.
std::string find_simulation(const std::string& wanted, std::string& path);

// Starts the simulation in dir. Empty, or the one line saying why it did not start.
std::string start_simulation(Simulation& sim, const std::string& dir);

// What sim has written to its standard error; nothing without one (attach mode).
const ChildMessages& said_by(const Simulation* sim);

// The simulation's name as its messages use it: its file name.
std::string simulation_name(const Simulation& sim);

// Reads what the simulation has written so far; at its end a last line of
// its standard error without a line feed counts too.
void collect_output(Simulation& sim);

// The key press that ends the simulation: closes its standard input and
// waits for its exit. Empty, or the one line saying that it did not exit.
std::string press_key_and_wait(Simulation& sim);
