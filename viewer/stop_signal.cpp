/*
 * Records the latest SIGINT, SIGTERM or SIGHUP for callers to poll; nothing resets it.
 */
#include "stop_signal.hpp"

#include <csignal>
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
  // Without SA_RESTART, interruptible blocking calls fail with EINTR.
  action.sa_flags = 0;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
  // Writing to a closed pipe then fails with EPIPE.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int stop_signal() {
  return received;
}
