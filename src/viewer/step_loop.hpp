// The step loop: asks the simulation for one step after another, reads each
// and shows it, at a steady pace, until the model time reaches the end.
#pragma once

#include <string>
#include <vector>

#include "exchange/flag_wait.hpp"
#include "model/step_record.hpp"
#include "viewer/run_messages.hpp"
#include "viewer/screen.hpp"
#include "viewer/simulation.hpp"

// The other side of the turns, and how long to wait for it.
struct Exchange {
  const DirectoryWatch& watch;  // on dir, set up before the simulation started
  std::string dir;              // where the exchange files are
  double timeout_s = 30;        // longest wait for one step
  Simulation* sim = nullptr;    // the simulation we started; none when attached
};

// Reads what the simulation we started has written so far and shows its new
// lines (below the chart of the latest of steps, or on standard error).
// Nothing to do when attached.
void collect_sim_output(Simulation* sim, Screen& screen, const std::vector<StepRecord>& steps);

// Takes turns with the simulation until the model time reaches the end, at
// fps steps per second (0: as fast as it answers). Every step read is added
// to steps and shown on screen. Status 0 once the end is reached, else how
// the run ended.
Outcome play_steps(const Exchange& exchange, double fps, Screen& screen,
                   std::vector<StepRecord>& steps);
