// The lines a run of the viewer ends with: how each part ended, and the
// words for every way a step can go unanswered.
#pragma once

#include <string>

#include "viewer/simulation.hpp"
#include "viewer/step_exchange.hpp"

// How a part of the run ended: status 0 to go on, else the exit status and
// the one line for standard error.
struct Outcome {
  int status = 0;
  std::string error;
};

// A failed part: exit status 1 and why.
Outcome failure(std::string error);

// The run stopped by the stop signal that arrived: 128 + its number, and
// "stopped by SIGINT".
Outcome stopped_by_signal();

// A step that got no answer, and how long it was waited for.
struct Unanswered {
  int step = 0;
  StepAnswer answer = StepAnswer::timed_out;  // timed_out or flag_left
  double timeout_s = 0;
};

// The one line for a step the simulation we started did not answer in time.
std::string no_answer_message(const Simulation& sim, const Unanswered& unanswered);

// The one line for a step that no simulation in dir (started by hand)
// answered in time.
std::string no_answer_message(const std::string& dir, const Unanswered& unanswered);

// The one line for a simulation that ended before answering step.
std::string ended_early_message(const Simulation& sim, int step);

// "; soiltemp said: "…" (5 times)" with the simulation's latest line, for a
// message about why the run failed; empty when it said nothing.
std::string what_sim_said(const Simulation& sim);

// The summary's lines for what the simulation wrote to its standard error.
std::string said_summary(const Simulation& sim);

// What an attached viewer waits for until the first answer.
std::string waiting_text(const std::string& dir, double timeout_s);

// The line naming every file of the report written in dir.
std::string report_files_line(const std::string& dir, bool gif);
