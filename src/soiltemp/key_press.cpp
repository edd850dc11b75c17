#include "soiltemp/key_press.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

// Shared with the signal handlers, hence plain globals of async-signal-safe use.
termios saved_settings;                      // as the terminal was before the wait
termios key_settings;                        // during the wait: no line mode, no echo
volatile sig_atomic_t waiting = 0;           // in the wait: the key settings are wanted
volatile sig_atomic_t settings_changed = 0;  // the key settings may be in force

// False when another process group owns the terminal (a job in the
// background): its settings are then the shell's, not ours to touch. A
// terminal that is not the controlling one has no owner and counts as ours.
bool owns_terminal() {
  const pid_t owner = tcgetpgrp(STDIN_FILENO);
  return owner < 0 || owner == getpgrp();
}

void restore_terminal() {
  if (settings_changed != 0 && owns_terminal()) {
    // Flush what is left of a multi-byte key so that it does not reach the shell.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
    settings_changed = 0;
  }
}

void apply_key_settings() {
  if (waiting != 0 && owns_terminal()) {
    settings_changed = 1;
    // TCSANOW, not TCSAFLUSH: a key typed just before this point must still count.
    tcsetattr(STDIN_FILENO, TCSANOW, &key_settings);
  }
}

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Puts the terminal back, then lets the signal do what it would have done.
void restore_and_reraise(int signal_number) {
  restore_terminal();
  set_handler(signal_number, SIG_DFL);
  raise(signal_number);
}

// Puts the terminal back and stops by the same signal, so that the shell
// sees the usual stop. Execution resumes here on SIGCONT; the wait goes on.
void restore_and_stop(int signal_number) {
  const int saved_errno = errno;
  restore_terminal();
  set_handler(signal_number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal_number);
  raise(signal_number);                           // pending while the handler blocks it
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);  // the stop happens here
  set_handler(signal_number, restore_and_stop);
  // Also where the stop did not happen (an orphaned process group ignores it).
  apply_key_settings();
  errno = saved_errno;
}

// Continued after any stop (fg, or SIGCONT after a SIGSTOP the program could
// not see coming): the shell has put its own settings on the terminal.
void reapply_key_settings(int /*signal_number*/) {
  const int saved_errno = errno;
  apply_key_settings();
  errno = saved_errno;
}

// What each signal does while the program waits for the key.
struct Handling {
  int signal_number;
  void (*handler)(int);
};
constexpr Handling handlings[] = {
    // Ending the process: the terminal is restored first.
    {SIGINT, restore_and_reraise},
    {SIGTERM, restore_and_reraise},
    {SIGHUP, restore_and_reraise},
    {SIGQUIT, restore_and_reraise},
    // Stopping it (Ctrl-Z, a read or a setting from the background): the
    // terminal is restored before the stop.
    {SIGTSTP, restore_and_stop},
    {SIGTTIN, restore_and_stop},
    {SIGTTOU, restore_and_stop},
    {SIGCONT, reapply_key_settings},
};

void read_one_byte() {
  char key = 0;
  // End of input, a closed descriptor or any other error ends the wait too;
  // a signal that was handled (a stop and continue) does not.
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void wait_for_key_press() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
    read_one_byte();
    return;
  }

  // Keep ISIG: Ctrl-C still interrupts, as a user expects.
  key_settings = saved_settings;
  key_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  key_settings.c_cc[VMIN] = 1;
  key_settings.c_cc[VTIME] = 0;

  struct sigaction previous[std::size(handlings)]{};
  for (std::size_t i = 0; i < std::size(handlings); ++i) {
    sigaction(handlings[i].signal_number, nullptr, &previous[i]);
    // A signal the program was started to ignore stays ignored.
    if (previous[i].sa_handler != SIG_IGN) {
      set_handler(handlings[i].signal_number, handlings[i].handler);
    }
  }

  waiting = 1;
  apply_key_settings();

  read_one_byte();

  waiting = 0;
  restore_terminal();
  for (std::size_t i = 0; i < std::size(handlings); ++i) {
    sigaction(handlings[i].signal_number, &previous[i], nullptr);
  }
}
