/*
 * Sleeps between looks at a flag file, on inotify events where that works and with nanosleep
 * elsewhere. The waiting functions test the file first and call wait_for_change when the test
 * fails; an event that comes between the test and the sleep is already queued, so poll returns at
 * once. The answer comes from testing the file, and an event merely cuts a sleep short.
 */
#include "exchange/flag_wait.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "exchange/exchange_files.hpp"

#ifdef __linux__
#include <sys/inotify.h>
#endif

DirectoryWatch::DirectoryWatch(const char* directory, Watching what) {
#ifdef __linux__
  fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) {
    return;
  }
  // IN_ATTRIB: a flag that exists but cannot be read yet may become readable.
  const uint32_t events =
      what == Watching::arrivals ? IN_CREATE | IN_MOVED_TO | IN_ATTRIB : IN_DELETE | IN_MOVED_FROM;
  if (inotify_add_watch(fd, directory, events) < 0) {
    ::close(fd);
    // Keeps the destructor from closing the descriptor twice and sends wait_for_change down its
    // nanosleep branch.
    fd = -1;
  }
#else
  (void)directory;
  (void)what;
#endif
}

DirectoryWatch::~DirectoryWatch() {
  if (fd >= 0) {
    ::close(fd);
  }
}

void wait_for_change(const DirectoryWatch& watch, std::chrono::milliseconds timeout) {
  // poll takes a negative timeout as "wait forever", hence the floor of 0.
  const auto ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 0));
  if (watch.fd < 0) {
    const timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    nanosleep(&pause, nullptr);
    return;
  }
  pollfd pending{watch.fd, POLLIN, 0};
  if (poll(&pending, 1, ms) > 0) {
    // Only the fact that something changed matters, not what: drain it all.
    alignas(8) char events[4096];
    // Ends because IN_NONBLOCK makes read fail once the queue is empty; events left behind would
    // wake the next poll for nothing.
    while (::read(watch.fd, events, sizeof events) > 0) {
    }
  }
}

void wait_for_flag(const DirectoryWatch& watch, const char* path) {
  while (!flag_is_present(path)) {
    wait_for_change(watch, retry_interval);
  }
}

namespace {

// Waits, woken by the watch, until done() holds or timeout has passed;
// true when it held.
template <class Done>
bool wait_until(const DirectoryWatch& watch, std::chrono::milliseconds timeout, Done done) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + timeout;
  while (!done()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0) {
      return false;
    }
    // The cast above rounds down, so 3.7 ms left counts as 3 and sleeps 4, past the deadline
    // rather than just short of it.
    wait_for_change(watch, std::min(left + std::chrono::milliseconds{1}, retry_interval));
  }
  return true;
}

}  // namespace

bool wait_for_flag_within(const DirectoryWatch& watch, const char* path,
                          std::chrono::milliseconds timeout) {
  return wait_until(watch, timeout, [path] { return flag_is_present(path); });
}

bool wait_for_flag_gone(const DirectoryWatch& watch, const char* path,
                        std::chrono::milliseconds timeout) {
  return wait_until(watch, timeout, [path] {
    struct stat info {};
    return ::lstat(path, &info) != 0;
  });
}
