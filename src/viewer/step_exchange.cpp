#include "viewer/step_exchange.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "exchange/exchange_files.hpp"
#include "process/stop_signal.hpp"
#include "text/numbers.hpp"
#include "viewer/exchange_parse.hpp"

namespace {

// Longest single wait before looking at signals and the child again.
constexpr std::chrono::milliseconds check_interval{200};
// No run comes near this model time (h); a writer that sends more is broken,
// and such a time would overflow the day and hour shown for it.
constexpr double max_model_time_h = 1e6;

// What can show that a file was rewritten: even a writer whose new content
// is the same changes its modification time.
struct FileState {
  bool exists = false;
  off_t size = 0;
  timespec modified{};
  std::string head;  // the first bytes of its content

  bool operator==(const FileState& other) const {
    return exists == other.exists && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           head == other.head;
  }
};

FileState file_state(const std::string& path) {
  FileState state;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return state;
  }
  state.exists = true;
  state.size = info.st_size;
  state.modified = info.st_mtim;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    char buffer[256];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      state.head.assign(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
  }
  return state;
}

}  // namespace

StepAnswer request_step(const DirectoryWatch& watch, const std::string& dir,
                        std::chrono::milliseconds timeout, ChildProcess* child,
                        const std::function<void()>& while_waiting, double& turnaround_us,
                        std::string& error) {
  using clock = std::chrono::steady_clock;
  const std::string flag = dir + "/" + flag_file;
  const std::string message = dir + "/" + message_file;
  // Taken before the request, so that an answer whose flag stays behind
  // (a simulation that may not delete it) can be told from no answer.
  const FileState message_before = file_state(message);
  const auto start = clock::now();
  const int fd = ::open(flag.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) {
    error = flag + ": cannot create: " + std::strerror(errno);
    return StepAnswer::failed;
  }
  ::close(fd);

  const auto deadline = start + timeout;
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    if (left.count() <= 0) {
      return file_state(message) == message_before ? StepAnswer::timed_out : StepAnswer::flag_left;
    }
    if (wait_for_flag_gone(watch, flag.c_str(), std::min(left, check_interval))) {
      turnaround_us = std::chrono::duration<double, std::micro>(clock::now() - start).count();
      if (while_waiting) {
        while_waiting();
      }
      return StepAnswer::answered;
    }
    if (stop_signal() != 0) {
      return StepAnswer::interrupted;
    }
    if (while_waiting) {
      while_waiting();
    }
    if (child != nullptr) {
      if (child_has_exited(*child)) {
        return StepAnswer::child_ended;
      }
    }
  }
}

std::string read_step(const std::string& dir, double previous_time_h, StepRecord& step) {
  const std::string csv_path = dir + "/" + temperature_file;
  const std::string msg_path = dir + "/" + message_file;
  std::string text;
  if (auto error = read_exchange_file(csv_path, text)) {
    return describe_error(csv_path, *error);
  }
  if (auto error = parse_temperature_csv(text, step.rows)) {
    return describe_error(csv_path, *error);
  }
  if (auto error = read_exchange_file(msg_path, text)) {
    return describe_error(msg_path, *error);
  }
  if (auto error = parse_model_time(text, step.time_h)) {
    return describe_error(msg_path, *error);
  }
  if (!(step.time_h >= 0 && step.time_h <= max_model_time_h)) {
    return describe_error(
        msg_path, ParseError{1, "model time " + exact_number(step.time_h) + " h is outside 0 to " +
                                    std::to_string(static_cast<long>(max_model_time_h)) + " h"});
  }
  // Each step must move time on; a repeated time would also let a broken
  // writer keep us asking for ever.
  if (!(step.time_h > previous_time_h)) {
    const std::string how = step.time_h < previous_time_h ? " goes backwards" : " does not advance";
    return describe_error(
        msg_path, ParseError{1, "model time " + exact_number(step.time_h) + " h" + how +
                                    " (previous step: " + exact_number(previous_time_h) + " h)"});
  }
  return {};
}
