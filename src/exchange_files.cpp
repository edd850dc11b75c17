#include "exchange_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>
#include <iterator>

#include "soil_model.hpp"

namespace {

void report(const char* path, const char* what, int error) {
  std::cerr << "soiltemp: " << path << ": cannot " << what << ": " << std::strerror(error) << '\n';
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
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      return path + ": cannot write: " + std::strerror(error);
    }
    data += written;
    left -= static_cast<std::size_t>(written);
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
    std::cerr << "soiltemp: " << error << '\n';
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
