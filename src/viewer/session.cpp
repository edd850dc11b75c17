#include "viewer/session.hpp"

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <vector>

#include "exchange/flag_wait.hpp"
#include "files/run_directory.hpp"
#include "plotting/gnuplot_pipe.hpp"
#include "plotting/report_files.hpp"
#include "process/child_process.hpp"
#include "process/stop_signal.hpp"
#include "viewer/run_messages.hpp"
#include "viewer/run_summary.hpp"
#include "viewer/screen.hpp"
#include "viewer/simulation.hpp"
#include "viewer/step_loop.hpp"

namespace fs = std::filesystem;

namespace {

// How long gnuplot may take for the report (ms).
constexpr std::chrono::milliseconds report_timeout{120000};

// Everything that must be undone on the way out, whatever the way.
struct Session {
  std::string dir;                // where the exchange files are
  std::optional<Simulation> sim;  // the simulation we start; none in attach mode
  Screen screen;                  // where the steps and the simulation's lines show
  std::vector<StepRecord> steps;  // every step read
};

// What must be there before the first step: gnuplot, and the simulation
// and a fresh run directory (launch mode, sim given) or the directory to
// attach to.
Outcome set_up(const Options& options, std::string& dir, Simulation* sim) {
  if (!gnuplot_is_available()) {
    return failure(gnuplot_missing_message());
  }
  if (sim == nullptr) {
    dir = options.attach;
    std::error_code error;
    return fs::is_directory(dir, error) ? Outcome{} : failure(dir + ": not a directory");
  }
  if (std::string error = find_simulation(options.sim, sim->path); !error.empty()) {
    return failure(error);
  }
  if (std::string error = make_run_directory(options.dir, dir); !error.empty()) {
    return failure(error);
  }
  return {};
}

// Starts the simulation (launch mode) and the live chart (when wanted and
// on a terminal); an attached viewer says what it waits for.
Outcome start_run(const Options& options, Session& session) {
  if (session.sim) {
    if (std::string error = start_simulation(*session.sim, session.dir); !error.empty()) {
      return failure(error);
    }
  }
  if (std::string error = open_screen(session.screen, !options.no_live); !error.empty()) {
    return failure(error);
  }
  if (!session.sim) {
    show_waiting(session.screen, waiting_text(session.dir, options.timeout_s));
  }
  return {};
}

// Starts the run and takes turns with the simulation until the end time.
Outcome play(const Options& options, Session& session) {
  const DirectoryWatch watch(session.dir.c_str(), Watching::departures);
  if (Outcome started = start_run(options, session); started.status != 0) {
    return started;
  }
  const double fps = options.fps > 0 ? options.fps : (session.screen.live ? default_fps : 0);
  Simulation* sim = session.sim ? &*session.sim : nullptr;
  return play_steps({watch, session.dir, options.timeout_s, sim}, fps, session.screen,
                    session.steps);
}

Outcome write_report(const std::string& dir, const std::vector<StepRecord>& steps, bool gif) {
  if (std::string error = write_report_files(dir, steps, gif, report_timeout); !error.empty()) {
    // A signal, not gnuplot, is the reason (Ctrl-C reaches gnuplot too).
    return stop_signal() != 0 ? stopped_by_signal() : failure(error);
  }
  return {};
}

// The key press that ends the simulation, and how it exited.
Outcome end_simulation(Simulation& sim, Screen& screen) {
  if (std::string error = press_key_and_wait(sim); !error.empty()) {
    return failure(error);
  }
  collect_sim_output(&sim, screen, {});
  std::cout << simulation_name(sim) << " " << describe_wait_status(sim.process.status) << '\n';
  if (!(WIFEXITED(sim.process.status) && WEXITSTATUS(sim.process.status) == 0)) {
    return failure(sim.path + " " + describe_wait_status(sim.process.status));
  }
  return {};
}

// After the last step: the summary, the report, and the simulation's end.
Outcome report_and_end(const Options& options, Session& session) {
  // A signal after the last step still stops the run, before each long part.
  if (stop_signal() != 0) {
    return stopped_by_signal();
  }
  std::cout << format_summary(summarize_run(session.steps))
            << (session.sim ? said_summary(*session.sim) : std::string()) << std::flush;
  if (Outcome written = write_report(session.dir, session.steps, options.gif);
      written.status != 0) {
    return written;
  }
  std::cout << report_files_line(session.dir, options.gif);
  if (stop_signal() != 0) {
    return stopped_by_signal();
  }
  if (!session.sim) {
    std::cout << "done: press a key in soiltemp's window to end it\n";
    return {};
  }
  return end_simulation(*session.sim, session.screen);
}

Outcome run_all(const Options& options, Session& session) {
  if (Outcome ready = set_up(options, session.dir, session.sim ? &*session.sim : nullptr);
      ready.status != 0) {
    return ready;
  }
  Outcome played = play(options, session);
  // The live chart goes first, so that what follows is printed below it on
  // a terminal that has its cursor back.
  close_screen(session.screen, said_by(session.sim ? &*session.sim : nullptr));
  if (played.status != 0) {
    return played;
  }
  return report_and_end(options, session);
}

}  // namespace

int run_viewer(const Options& options) {
  install_stop_handlers();
  Session session;
  if (options.attach.empty()) {
    session.sim.emplace();
  }
  Outcome outcome;
  try {
    outcome = run_all(options, session);
  } catch (const std::exception& e) {
    outcome = failure(e.what());
  }
  // Whatever happened: no chart, no simulation left running.
  end_live_view(session.screen.view);
  if (session.sim) {
    stop_child(session.sim->process);
  }
  // However far the run got, a stop signal is what the caller must see.
  if (stop_signal() != 0) {
    outcome = stopped_by_signal();
  }
  std::cout << std::flush;
  if (!outcome.error.empty()) {
    std::cerr << "soilview: " << outcome.error << '\n';
  }
  return outcome.status;
}
