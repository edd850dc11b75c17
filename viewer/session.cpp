#include "session.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <limits>
#include <vector>

#include "child_process.hpp"
#include "exchange_files.hpp"
#include "flag_wait.hpp"
#include "gnuplot_pipe.hpp"
#include "live_view.hpp"
#include "report.hpp"
#include "report_files.hpp"
#include "run_directory.hpp"
#include "soil_model.hpp"
#include "step_exchange.hpp"
#include "stop_signal.hpp"

namespace fs = std::filesystem;

namespace {

// How long the simulation may take to end after its key press (ms).
constexpr std::chrono::milliseconds exit_timeout{10000};
// How long gnuplot may take for the report (ms).
constexpr std::chrono::milliseconds report_timeout{120000};

// No run is this long; a writer whose time creeps forward by tiny amounts
// must not keep us going for ever.
int max_steps() {
  return 100 * full_run_steps();
}

// Everything that must be undone on the way out, whatever the way.
struct Run {
  Options options;
  bool launch = true;      // false in attach mode
  std::string dir;         // where the exchange files are
  std::string sim_path;    // the program started in launch mode
  ChildProcess sim;        // the simulation, in launch mode
  std::string sim_output;  // what it printed (the latest 64 KiB)
  LiveView live;           // the live chart, when shown
  std::vector<StepRecord> steps;
  std::string error;  // the one line for standard error
};

// The simulation: --sim, else soiltemp beside this program (installed) or
// in the build tree's src/ next to viewer/.
std::string find_simulation(Run& run) {
  if (!run.options.sim.empty()) {
    // The child starts in the run directory, so a relative path must be
    // made absolute; a bare name is looked up on PATH.
    run.sim_path = run.options.sim.find('/') == std::string::npos
                       ? run.options.sim
                       : fs::absolute(run.options.sim).string();
    // Checked before the run directory is made, so that a mistyped --sim
    // leaves no empty run behind.
    if (run.sim_path.find('/') == std::string::npos) {
      return is_on_path(run.sim_path) ? "" : "cannot start " + run.sim_path + ": not found on PATH";
    }
    if (const int error = check_executable(run.sim_path); error != 0) {
      return "cannot start " + run.sim_path + ": " + std::strerror(error);
    }
    return {};
  }
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) {
    return "cannot find where soilview is (" + error.message() + "); use --sim PATH";
  }
  const fs::path candidates[] = {self.parent_path() / "soiltemp",
                                 self.parent_path().parent_path() / "src" / "soiltemp"};
  for (const auto& candidate : candidates) {
    if (::access(candidate.c_str(), X_OK) == 0) {
      run.sim_path = candidate.string();
      return {};
    }
  }
  return "cannot find soiltemp (looked for " + candidates[0].string() + " and " +
         candidates[1].string() + "); use --sim PATH";
}

// Sleeps until deadline or until a stop signal arrives.
void pause_until(std::chrono::steady_clock::time_point deadline) {
  // A signal that arrived while the step was handled interrupted no sleep.
  if (stop_signal() != 0) {
    return;
  }
  const auto since_epoch = deadline.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  const timespec until{
      static_cast<time_t>(seconds.count()),
      static_cast<long>(
          std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count())};
  // steady_clock is CLOCK_MONOTONIC with libstdc++ on Linux.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    if (stop_signal() != 0) {
      return;
    }
  }
}

int stopped_by_signal(Run& run) {
  const int signal_number = stop_signal();
  const char* name = sigabbrev_np(signal_number);
  run.error = "stopped by " + (name != nullptr ? std::string("SIG") + name
                                               : "signal " + std::to_string(signal_number));
  return 128 + signal_number;
}

// Deletes the flag we created and nobody took, so that a simulation started
// by hand does not run a step nobody reads (or mistake it for a new request).
void take_back_request(const Run& run) {
  if (!run.launch) {
    ::unlink((run.dir + "/" + flag_file).c_str());
  }
}

// Takes turns with the simulation until the end time; 0 or the exit status.
int play_steps(Run& run) {
  const DirectoryWatch watch(run.dir.c_str(), Watching::departures);
  const std::chrono::milliseconds timeout{
      static_cast<long long>(std::llround(run.options.timeout_s * 1000.0))};

  if (run.launch) {
    if (const int error = start_child({run.sim_path}, run.dir, ChildOutput::captured, run.sim);
        error != 0) {
      run.error = "cannot start " + run.sim_path + ": " + std::strerror(error);
      return 1;
    }
  }
  const bool live = !run.options.no_live && ::isatty(STDOUT_FILENO) != 0;
  const double fps = run.options.fps > 0 ? run.options.fps : (live ? default_fps : 0);
  if (live) {
    if (std::string error = start_live_view(run.live); !error.empty()) {
      run.error = error;
      return 1;
    }
  }

  using clock = std::chrono::steady_clock;
  const auto period =
      fps > 0
          ? std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps))
          : clock::duration::zero();
  auto next_step_at = clock::now();
  double previous_time = -std::numeric_limits<double>::infinity();

  for (int step = 1; step <= max_steps(); ++step) {
    StepRecord record;
    record.step = step;
    std::string error;
    const StepAnswer answer = request_step(watch, run.dir, timeout, run.launch ? &run.sim : nullptr,
                                           run.sim_output, record.turnaround_us, error);
    switch (answer) {
      case StepAnswer::answered:
        break;
      case StepAnswer::failed:
        run.error = error;
        return 1;
      case StepAnswer::interrupted:
        take_back_request(run);
        return stopped_by_signal(run);
      case StepAnswer::child_ended: {
        run.error = run.sim_path + " " + describe_wait_status(run.sim.status) +
                    " before answering step " + std::to_string(step);
        const std::string said = last_line(run.sim_output);
        if (!said.empty()) {
          run.error += " (its last output: \"" + said + "\")";
        }
        return 1;
      }
      case StepAnswer::timed_out:
        if (run.launch) {
          run.error = run.sim_path + " did not answer step " + std::to_string(step) + " within " +
                      number_text(run.options.timeout_s) + " s";
        } else {
          take_back_request(run);
          run.error = "no answer from a simulation in " + run.dir + " for " +
                      number_text(run.options.timeout_s) + " s (is soiltemp running there?)";
        }
        return 1;
    }

    if (std::string problem = read_step(run.dir, previous_time, record); !problem.empty()) {
      run.error = problem;
      return 1;
    }
    previous_time = record.time_h;
    run.steps.push_back(record);

    if (live && !draw_live_frame(run.live, run.steps.back(), full_run_steps())) {
      run.error = "gnuplot stopped drawing the live chart";
      return 1;
    }
    if (!(record.time_h < run_constants::tend)) {
      return 0;
    }
    if (fps > 0) {
      next_step_at += period;
      const auto now = clock::now();
      // A slow step is not made up for by rushing the next ones.
      if (next_step_at < now) {
        next_step_at = now;
      }
      pause_until(next_step_at);
    }
    if (stop_signal() != 0) {
      return stopped_by_signal(run);
    }
  }
  run.error = "the model time did not reach " + number_text(run_constants::tend) + " h in " +
              std::to_string(max_steps()) + " steps";
  return 1;
}

int write_report(Run& run) {
  if (std::string error = write_report_files(run.dir, run.steps, run.options.gif, report_timeout);
      !error.empty()) {
    // A signal, not gnuplot, is the reason (Ctrl-C reaches gnuplot too).
    if (stop_signal() != 0) {
      return stopped_by_signal(run);
    }
    run.error = error;
    return 1;
  }
  return 0;
}

// The key press that ends the simulation, and its exit status.
int end_simulation(Run& run) {
  close_child_stdin(run.sim);
  if (!wait_for_child(run.sim, exit_timeout)) {
    run.error = run.sim_path + " did not exit within " +
                std::to_string(exit_timeout.count() / 1000) + " s of its key press";
    return 1;
  }
  drain_child_stdout(run.sim, run.sim_output);
  std::cout << "soiltemp " << describe_wait_status(run.sim.status) << '\n';
  if (!(WIFEXITED(run.sim.status) && WEXITSTATUS(run.sim.status) == 0)) {
    run.error = run.sim_path + " " + describe_wait_status(run.sim.status);
    return 1;
  }
  return 0;
}

int run_all(Run& run) {
  if (!gnuplot_is_available()) {
    run.error = gnuplot_missing_message();
    return 1;
  }
  if (run.launch) {
    if (std::string error = find_simulation(run); !error.empty()) {
      run.error = error;
      return 1;
    }
    if (std::string error = make_run_directory(run.options.dir, run.dir); !error.empty()) {
      run.error = error;
      return 1;
    }
  } else {
    run.dir = run.options.attach;
    std::error_code error;
    if (!fs::is_directory(run.dir, error)) {
      run.error = run.dir + ": not a directory";
      return 1;
    }
  }

  int status = play_steps(run);
  // The live chart goes first, so that what follows is printed below it on
  // a terminal that has its cursor back.
  end_live_view(run.live);
  if (status != 0) {
    return status;
  }
  // A signal after the last step still stops the run, before each long part.
  if (stop_signal() != 0) {
    return stopped_by_signal(run);
  }
  std::cout << format_summary(summarize_run(run.steps)) << std::flush;
  status = write_report(run);
  if (status != 0) {
    return status;
  }
  std::cout << "report: " << run.dir << "/report.png, " << run.dir << "/history.csv"
            << (run.options.gif ? ", " + run.dir + "/profile.gif" : "") << '\n';
  if (stop_signal() != 0) {
    return stopped_by_signal(run);
  }
  if (!run.launch) {
    std::cout << "done: press a key in soiltemp's window to end it\n";
    return 0;
  }
  return end_simulation(run);
}

}  // namespace

int run_viewer(const Options& options) {
  install_stop_handlers();
  Run run;
  run.options = options;
  run.launch = options.attach.empty();
  int status = 1;
  try {
    status = run_all(run);
  } catch (const std::exception& e) {
    run.error = e.what();
    status = 1;
  }
  // Whatever happened: no chart, no simulation left running.
  end_live_view(run.live);
  stop_child(run.sim);
  // However far the run got, a stop signal is what the caller must see.
  if (stop_signal() != 0) {
    status = stopped_by_signal(run);
  }
  std::cout << std::flush;
  if (!run.error.empty()) {
    std::cerr << "soilview: " << run.error << '\n';
  }
  return status;
}
