// soiltemp's console: the part of a run the plotting program does not need,
// so that whatever happens to it (closed, broken, a terminal gone), the run
// goes on.
#pragma once

#include <string>

// Ignores SIGPIPE and puts /dev/null in place of a standard descriptor that
// is closed at start, so that no file opened later takes its number.
void survive_a_broken_console();

// "soiltemp: <message>" on standard error in one write, when message is not
// empty. A failed write is left at that: the run must not wait for its console.
void report_failure(const std::string& message);
