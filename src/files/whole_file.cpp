/*
 * Writes text through POSIX descriptors: write_whole_file opens the file, hands the descriptor to
 * write_all, which loops until nothing is left, and closes it on success and failure alike.
 */
#include "files/whole_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int write_all(int fd, std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A write of 0 bytes sets no errno and would repeat without end, so it ends as EIO.
    if (written <= 0) {
      return written < 0 ? errno : EIO;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return 0;
}

std::string write_whole_file(const std::string& path, const std::string& text, unsigned mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    return path + ": cannot create: " + std::strerror(errno);
  }
  // The error is held in a variable, since close may change errno before the message is built.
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
