// soiltemp's console: the part of a run the plotting program does not need,
// so that whatever happens to it (closed, broken, a terminal gone), the run
// goes on.
#pragma once

#include <string>

#include "exchange/flag_wait.hpp"

// Ignores SIGPIPE and puts /dev/null in place of a standard descriptor that
// is closed at start, so that no file opened later takes its number.
void survive_a_broken_console();

// "soiltemp: <message>" on standard error in one write, when message is not
// empty. A failed write is left at that: the run must not wait for its console.
void report_failure(const std::string& message);

// How long soiltemp started at a terminal waits for the first request before
// it says what it waits for.
inline constexpr std::chrono::seconds unanswered_hint_after{3};

// Started by hand at a terminal, soiltemp shows nothing until a plotting
// program asks for a step, and looks hung. When standard input is a terminal
// and flag has not appeared within unanswered_hint_after, one line on
// standard error names the flag, the directory and a program that creates
// it. Otherwise it returns at once (soilview gives soiltemp a pipe), so a run
// started by a plotting program, or whose plotter asks in time, writes
// nothing more, and standard output and the files are never touched.
void say_what_it_waits_for(const DirectoryWatch& watch, const char* flag);
