// One whole run of the viewer, in either mode: set-up, the steps, the report,
// the summary, and the clean-up on every way out.
#pragma once

#include "viewer/options.hpp"

// Runs the viewer as options ask. Returns the process exit status: 0 when
// every step was read, the report written and a started simulation exited
// with status 0; 1 on any error (one line on standard error); 128 + the
// signal number when a stop signal ended the run (stop_signal() then says
// which; the program ends by it).
int run_viewer(const Options& options);
