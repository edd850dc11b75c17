// Waiting for the flag file to appear or to vanish without spinning: the
// waiter sleeps on file-system notifications for the directory and, as a
// safety net for file systems that send none, retries at least every
// retry_interval.
#pragma once

#include <chrono>

inline constexpr std::chrono::milliseconds retry_interval{10};

// Which changes of a directory wake a waiter. A side that waits only for the
// flag to appear should not be woken by its own deletion of it, and the other
// way round: each needless wake-up costs a turn of the scheduler.
enum class Watching {
  arrivals,    // entries created or moved in, or whose permissions change
  departures,  // entries deleted or moved out
};

// A notification watch on one directory. Set it up before the first look at
// the file, so that nothing that happens after that look is missed. Where
// notifications are unavailable it still works, by the retry alone.
struct DirectoryWatch {
  explicit DirectoryWatch(const char* directory, Watching what);
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  int fd = -1;  // inotify descriptor, -1 when notifications are unavailable
};

// Blocks until the watched directory reports a change or at most timeout has
// passed, and clears the pending notifications.
void wait_for_change(const DirectoryWatch& watch, std::chrono::milliseconds timeout);

// Blocks, for as long as it takes, until path can be opened for reading.
void wait_for_flag(const DirectoryWatch& watch, const char* path);

// Blocks until path can be opened for reading or timeout has passed; true
// when it can.
bool wait_for_flag_within(const DirectoryWatch& watch, const char* path,
                          std::chrono::milliseconds timeout);

// Blocks until path no longer exists or timeout has passed; true when gone.
bool wait_for_flag_gone(const DirectoryWatch& watch, const char* path,
                        std::chrono::milliseconds timeout);
