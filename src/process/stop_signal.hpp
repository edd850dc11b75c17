// Ctrl-C, SIGTERM and SIGHUP ask the viewer to stop; it then ends the
// simulation and gnuplot and restores the terminal before it exits.
#pragma once

// Catches SIGINT, SIGTERM and SIGHUP (without restarting interrupted calls,
// so that waits return early) and ignores SIGPIPE, so that a helper that
// stopped reading shows up as a failed write instead of ending us.
void install_stop_handlers();

// The signal that asked us to stop, or 0.
int stop_signal();

// Ends the process by signal_number with its default action, so that a
// parent (a shell, a script's loop) sees death by that signal.
[[noreturn]] void end_by_signal(int signal_number);
