#include "exchange/exchange_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>

#include "model/soil_model.hpp"

namespace {

// Writes all of text to fd; returns 0, or the reason it could not.
int write_all(int fd, const std::string& text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return written < 0 ? errno : EIO;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

// One line on standard error, in one write so that it arrives whole. A
// failure is left at that: an error stream that is closed or broken must not
// hold up the run, and the next line is tried afresh.
void print_error_line(const std::string& message) {
  write_all(STDERR_FILENO, "soiltemp: " + message + '\n');
}

void report(const char* path, const char* what, int error) {
  print_error_line(std::string(path) + ": cannot " + what + ": " + std::strerror(error));
}

// Appends value as the standard stream writes it by default: general
// notation, six significant digits (printf's %g). to_chars is specified to
// give exactly that text, without the cost of setting up a stream and its
// locale every step.
void append_number(std::string& text, double value) {
  char digits[32];
  const auto result =
      std::to_chars(std::begin(digits), std::end(digits), value, std::chars_format::general, 6);
  text.append(digits, result.ptr);
}

}  // namespace

std::string format_temperature_csv(const double* T, const double* Ta, int N) {
  std::string text;
  text.reserve(static_cast<std::size_t>(std::max(N, 0)) * 24);
  // The deepest interior node is computed but not handed over.
  for (int i = 1; i <= N - 1; ++i) {
    append_number(text, node_depth(i));
    text += ", ";
    append_number(text, T[i]);
    text += ", ";
    append_number(text, Ta[i]);
    text += '\n';
  }
  return text;
}

std::string format_model_time(double time) {
  std::string text;
  append_number(text, time);
  return text;
}

std::string write_whole_file(const std::string& path, const std::string& text, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    return path + ": cannot create: " + std::strerror(errno);
  }
  if (const int error = write_all(fd, text); error != 0) {
    ::close(fd);
    return path + ": cannot write: " + std::strerror(error);
  }
  // Close errors matter too: on network file systems they can be the first
  // sign that the data never arrived.
  if (::close(fd) != 0) {
    return path + ": cannot close: " + std::strerror(errno);
  }
  return {};
}

bool write_result_file(const char* path, const std::string& text) {
  const std::string error = write_whole_file(path, text, 0664);
  if (!error.empty()) {
    print_error_line(error);
  }
  return error.empty();
}

bool flag_is_present(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

void delete_flag(const char* path) {
  if (::unlink(path) != 0 && errno != ENOENT) {
    report(path, "delete", errno);
  }
}
