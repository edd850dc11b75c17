// The plotter's half of the flag protocol: ask for a step by creating the
// flag, wait until the simulation has deleted it, then read the two files.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "exchange/flag_wait.hpp"
#include "plotting/report.hpp"
#include "process/child_process.hpp"

// How a request for one step ended.
enum class StepAnswer {
  answered,     // the flag is gone: the files hold the new step
  timed_out,    // the flag was still there after the timeout, nothing else changed
  flag_left,    // the message file changed, but the flag was still there after the timeout
  interrupted,  // a stop signal arrived
  child_ended,  // the simulation we started has ended
  failed,       // the flag could not be created
};

// Creates the flag in dir and waits until it is gone, at most timeout. The
// watch must be on dir and set up before this call. while_waiting (when
// given) runs at least every 0.2 s while waiting and once more when the flag
// is gone: the caller reads its child's output there. When child is given,
// its end is noticed within about 0.2 s. turnaround_us is the time from
// creating the flag to seeing it gone; error says what failed for
// StepAnswer::failed.
StepAnswer request_step(const DirectoryWatch& watch, const std::string& dir,
                        std::chrono::milliseconds timeout, ChildProcess* child,
                        const std::function<void()>& while_waiting, double& turnaround_us,
                        std::string& error);

// Reads and checks the files of one step: both parse, and the model time has
// advanced past previous_time_h (pass -infinity for the first step). Returns
// the one-line error, or an empty string with step filled.
std::string read_step(const std::string& dir, double previous_time_h, StepRecord& step);
