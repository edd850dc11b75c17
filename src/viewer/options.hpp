// The command line of soilview.
#pragma once

#include <string>

// What the user asked for.
struct Options {
  bool help = false;      // --help: print usage and stop
  bool version = false;   // --version: print the name and version and stop
  std::string dir;        // --dir: run directory for launch mode (empty: runs/<date-time>)
  std::string attach;     // --attach: directory of a simulation started by hand
  std::string sim;        // --sim: the simulation program (empty: beside soilview)
  double fps = 0;         // --fps: steps per second (0: the default for the mode)
  bool no_live = false;   // --no-live: no live chart
  bool gif = false;       // --gif: also write profile.gif
  double timeout_s = 30;  // --timeout: longest wait for one step (s)
};

// Steps per second when none is given: the three days in about 10 s.
inline constexpr double default_fps = 13;

// Parses argv by the rules soillab shares (command_line/command_line.hpp); an
// empty string on success, else the one-line complaint, which names the
// option and what it accepts.
std::string parse_options(int argc, const char* const* argv, Options& options);

// The text --help prints: usage, what soilview does, every option.
std::string usage_text();
