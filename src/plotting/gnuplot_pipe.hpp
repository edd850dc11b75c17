// gnuplot as a child process that reads its commands from a pipe. No shell
// is involved: the program is looked up on PATH and started directly.
#pragma once

#include <chrono>
#include <string>

#include "process/child_process.hpp"

// True when an executable named gnuplot is on PATH.
bool gnuplot_is_available();

// The line to show when gnuplot is missing, with the Debian package to install.
std::string gnuplot_missing_message();

// Starts gnuplot in directory dir (empty: ours); what it draws on a text
// terminal goes to our standard output. Returns 0 or an errno value.
int start_gnuplot(const std::string& dir, ChildProcess& gnuplot);

// Runs gnuplot on the script file script_name in dir and waits for it (at
// most timeout). Its messages are kept back unless it fails. Returns an
// empty string on success, else what went wrong.
std::string run_gnuplot_script(const std::string& dir, const std::string& script_name,
                               std::chrono::milliseconds timeout);

// Ends a gnuplot started by start_gnuplot: end of input, a bounded wait, then
// stop_child. Returns true when it finished by itself with status 0.
bool finish_gnuplot(ChildProcess& gnuplot, std::chrono::milliseconds timeout);
