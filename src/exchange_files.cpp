#include "exchange_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>

#include "soil_model.hpp"

namespace {

void report(const char* path, const char* what, int error) {
  std::cerr << "soiltemp: " << path << ": cannot " << what << ": " << std::strerror(error) << '\n';
}

}  // namespace

std::string format_temperature_csv(const double* T, const double* Ta, int N) {
  std::ostringstream out;
  // The deepest interior node is computed but not handed over.
  for (int i = 1; i <= N - 1; ++i) {
    out << node_depth(i) << ", " << T[i] << ", " << Ta[i] << '\n';
  }
  return out.str();
}

std::string format_model_time(double time) {
  std::ostringstream out;
  out << time;
  return out.str();
}

bool write_result_file(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (fd < 0) {
    report(path, "create", errno);
    return false;
  }
  bool ok = true;
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      report(path, "write", written < 0 ? errno : EIO);
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // Close errors matter too: on network file systems they can be the first
  // sign that the data never arrived.
  if (::close(fd) != 0 && ok) {
    report(path, "close", errno);
    ok = false;
  }
  return ok;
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
