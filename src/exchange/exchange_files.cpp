#include "exchange/exchange_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>

#include "files/whole_file.hpp"
#include "model/grid.hpp"
#include "model/waves.hpp"

namespace {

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

int full_run_steps() {
  const double dt = time_step(standard::dz_cm, standard::dt_factor,
                              thermal_diffusivity(standard::conductivity, standard::capacity));
  return static_cast<int>(steps_to_reach(dt, standard::end_h, 1'000'000));
}

std::string format_temperature_csv(const double* T, const double* Ta, int N, double spacing) {
  std::string text;
  text.reserve(static_cast<std::size_t>(std::max(N, 0)) * 24);
  // The deepest interior node is computed but not handed over.
  for (int i = 1; i <= N - 1; ++i) {
    append_number(text, node_depth(i, spacing));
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

std::string write_result_file(const char* path, const std::string& text) {
  return write_whole_file(path, text, 0664);
}

bool flag_is_present(const char* path) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  return true;
}

std::string delete_flag(const char* path) {
  if (::unlink(path) != 0 && errno != ENOENT) {
    return std::string(path) + ": cannot delete: " + std::strerror(errno);
  }
  return {};
}
