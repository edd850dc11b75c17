// soiltemp: the daily temperature wave moving down into a 30 cm soil column,
// one step each time a plotting program asks for one by creating the flag
// file in the current directory.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iostream>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "exchange/flag_wait.hpp"
#include "model/soil_model.hpp"
#include "simulation/key_press.hpp"

namespace {

// The console is the one part of the run the plotting program does not need:
// whatever happens to it, the run must go on.
void survive_a_broken_console() {
  // A reader that has gone makes a write fail with EPIPE instead of ending
  // the process with the flag still in place.
  std::signal(SIGPIPE, SIG_IGN);
  // A standard descriptor closed at start would be reused by the next file
  // opened (the directory watch, a result file) and then receive console
  // lines or be read for the key. /dev/null in its place keeps them apart
  // (open takes the lowest free descriptor: going upward, that is fd).
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) < 0 && errno == EBADF) {
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    }
  }
}

}  // namespace

int main() {
  using namespace run_constants;
  survive_a_broken_console();

  const double kappa = thermal_diffusivity(lambda, Cv);
  const int N = node_count(Zmax, dz);
  const double dt = time_step(dz, dtFactor, kappa);
  zd = damping_depth(kappa, omega);

  std::vector<double> T(N + 2);   // numerical profile, carried from step to step (°C)
  std::vector<double> Ta(N + 2);  // closed-form profile at the current time (°C)
  get_analytical_solution(T.data(), N + 1);

  // Watch before the first look at the flag, so that no creation is missed.
  const DirectoryWatch watch(".", Watching::arrivals);
  while (true) {
    wait_for_flag(watch, flag_file);

    t = t + dt;
    get_analytical_solution(Ta.data(), N + 1);
    advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);

    // A console write that failed (closed or broken) leaves the stream failed
    // for good; each step tries once more and goes on whatever the outcome.
    std::cout.clear();
    std::cout << "t = " << t << '\n' << std::flush;
    write_result_file(temperature_file, format_temperature_csv(T.data(), Ta.data(), N));
    write_result_file(message_file, format_model_time(t));
    // Last: the plotter may read the files as soon as the flag is gone.
    delete_flag(flag_file);

    // Written so that a time that does not compare also ends the run.
    if (!(t < tend)) {
      break;
    }
  }

  std::cout.clear();
  std::cout << "Press any key to exit.\n" << std::flush;
  wait_for_key_press();
  return 0;
}
