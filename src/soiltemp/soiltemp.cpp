// soiltemp: the daily temperature wave moving down into a 30 cm soil column,
// one step each time a plotting program asks for one by creating the flag
// file in the current directory.
#include <iostream>
#include <vector>

#include "exchange/exchange_files.hpp"
#include "exchange/flag_wait.hpp"
#include "soiltemp/console.hpp"
#include "soiltemp/key_press.hpp"
#include "soiltemp/globals.hpp"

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
  say_what_it_waits_for(watch, flag_file);
  while (true) {
    wait_for_flag(watch, flag_file);

    t = t + dt;
    get_analytical_solution(Ta.data(), N + 1);
    advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);

    // A console write that failed (closed or broken) leaves the stream failed
    // for good; each step tries once more and goes on whatever the outcome.
    std::cout.clear();
    std::cout << "t = " << t << '\n' << std::flush;
    report_failure(
        write_result_file(temperature_file, format_temperature_csv(T.data(), Ta.data(), N, dz)));
    report_failure(write_result_file(message_file, format_model_time(t)));
    // Last: the plotter may read the files as soon as the flag is gone.
    report_failure(delete_flag(flag_file));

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
