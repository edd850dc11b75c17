// soilview: the plotting side of soiltemp's flag protocol. Starts the
// simulation (or joins one started by hand), draws every step live in the
// terminal and writes a report of the run.
#include <iostream>

#include "command_line/command_line.hpp"
#include "process/stop_signal.hpp"
#include "viewer/options.hpp"
#include "viewer/session.hpp"

int main(int argc, char** argv) {
  Options options;
  if (const std::string error = parse_options(argc, argv, options); !error.empty()) {
    std::cerr << "soilview: " << error << '\n';
    return 2;
  }
  if (options.help) {
    std::cout << usage_text();
    return 0;
  }
  if (options.version) {
    std::cout << version_line("soilview") << '\n';
    return 0;
  }
  const int status = run_viewer(options);
  // After the clean-up and the one-line message, end by the signal itself.
  if (stop_signal() != 0) {
    end_by_signal(stop_signal());
  }
  return status;
}
