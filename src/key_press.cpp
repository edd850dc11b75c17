#include "key_press.hpp"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

namespace {

constexpr int restoring_signals[] = {SIGINT, SIGTERM, SIGHUP};

// Read by the signal handler, hence plain globals of async-signal-safe use.
termios saved_settings;
volatile sig_atomic_t settings_changed = 0;

void restore_terminal() {
  if (settings_changed != 0) {
    // Flush what is left of a multi-byte key so that it does not reach the shell.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
    settings_changed = 0;
  }
}

// Puts the terminal back, then lets the signal do what it would have done.
void restore_and_reraise(int signal_number) {
  restore_terminal();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void read_one_byte() {
  char key = 0;
  // End of input, a closed descriptor or any other error ends the wait too.
  while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void wait_for_key_press() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
    read_one_byte();
    return;
  }

  struct sigaction restore_action {};
  restore_action.sa_handler = restore_and_reraise;
  sigemptyset(&restore_action.sa_mask);
  struct sigaction previous[std::size(restoring_signals)]{};
  for (std::size_t i = 0; i < std::size(restoring_signals); ++i) {
    sigaction(restoring_signals[i], &restore_action, &previous[i]);
  }

  // Keep ISIG: Ctrl-C still interrupts, as a user expects.
  termios raw = saved_settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  settings_changed = 1;
  // TCSANOW, not TCSAFLUSH: a key typed just before this point must still count.
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);

  read_one_byte();

  restore_terminal();
  for (std::size_t i = 0; i < std::size(restoring_signals); ++i) {
    sigaction(restoring_signals[i], &previous[i], nullptr);
  }
}
