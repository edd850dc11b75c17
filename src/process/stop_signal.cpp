/*
 * Notes a stop signal in a flag for the program to poll, and can end the process by a given
 * signal. Until install_stop_handlers has run, stop_signal returns 0.
 */
#include "process/stop_signal.hpp"

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t received = 0;

void remember(int signal_number) {
  received = signal_number;
}

}  // namespace

void install_stop_handlers() {
  struct sigaction action {};
  action.sa_handler = remember;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART a blocking read fails with EINTR, so its caller can look at the flag.
  action.sa_flags = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Writing to a pipe nobody reads now fails with EPIPE instead of ending the process.
  sigaction(SIGPIPE, &ignore, nullptr);
}

int stop_signal() {
  return received;
}

void end_by_signal(int signal_number) {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  // Must precede the raise, or remember would merely run again.
  sigaction(signal_number, &default_action, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  std::raise(signal_number);
  // Only reached for a signal whose default action is not to end.
  std::_Exit(128 + signal_number);
}
