/*
 * Gives a run a directory that holds no earlier files: the caller's own, if new or empty, or a
 * fresh one under runs/ named by the local time. Failures come back as text, and dir is set only
 * on success.
 */
#include "files/run_directory.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string date_time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return text;
}

}  // namespace

std::string make_run_directory(const std::string& requested, std::string& dir) {
  std::error_code error;
  if (!requested.empty()) {
    const fs::path path = requested;
    fs::create_directories(path, error);
    if (error) {
      return requested + ": cannot create directory: " + error.message();
    }
    if (!fs::is_directory(path) || !fs::is_empty(path, error)) {
      return requested + ": the run directory must be new or empty";
    }
    dir = requested;
    return {};
  }
  const std::string base = "runs/" + date_time_stamp();
  fs::create_directories("runs", error);
  if (error) {
    return std::string("runs: cannot create directory: ") + error.message();
  }
  // The first try has no suffix; later ones run from "-2" to "-99".
  for (int suffix = 1; suffix < 100; ++suffix) {
    const std::string candidate = suffix == 1 ? base : base + "-" + std::to_string(suffix);
    // mkdir fails with EEXIST when the name is taken, so two runs started in the same second
    // cannot both get it; create_directories would accept the existing directory.
    if (::mkdir(candidate.c_str(), 0777) == 0) {
      dir = candidate;
      return {};
    }
    if (errno != EEXIST) {
      return candidate + ": cannot create directory: " + std::strerror(errno);
    }
  }
  return base + ": cannot create directory: too many runs started this second";
}
