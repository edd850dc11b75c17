#include "viewer/step_loop.hpp"

#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>

#include "exchange/exchange_files.hpp"
#include "model/standard_case.hpp"
#include "process/stop_signal.hpp"
#include "text/numbers.hpp"
#include "viewer/step_exchange.hpp"

namespace {

// No run is this long; a writer whose time creeps forward by tiny amounts
// must not keep us going for ever.
int max_steps() {
  return 100 * full_run_steps();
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

// Keeps the steps at a given rate, none when it is 0.
class StepPacer {
 public:
  explicit StepPacer(double fps)
      : paced_(fps > 0),
        period_(paced_ ? std::chrono::duration_cast<clock::duration>(
                             std::chrono::duration<double>(1.0 / fps))
                       : clock::duration::zero()),
        next_step_at_(clock::now()) {}

  // Sleeps until the next step is due, or a stop signal arrives.
  void wait_for_next_step() {
    if (!paced_) {
      return;
    }
    next_step_at_ += period_;
    const auto now = clock::now();
    // A slow step is not made up for by rushing the next ones.
    if (next_step_at_ < now) {
      next_step_at_ = now;
    }
    pause_until(next_step_at_);
  }

 private:
  using clock = std::chrono::steady_clock;
  bool paced_;
  clock::duration period_;
  clock::time_point next_step_at_;
};

// Deletes the flag we created and nobody took, so that a simulation started
// by hand does not run a step nobody reads (or mistake it for a new request).
void take_back_request(const Exchange& exchange) {
  if (exchange.sim == nullptr) {
    ::unlink((exchange.dir + "/" + flag_file).c_str());
  }
}

// Ends the run at a step that got no answer: interrupted, the simulation
// ended, or no answer in time.
Outcome unanswered_step(const Exchange& exchange, const Unanswered& unanswered, Screen& screen,
                        const std::vector<StepRecord>& steps) {
  if (unanswered.answer == StepAnswer::interrupted) {
    take_back_request(exchange);
    return stopped_by_signal();
  }
  if (unanswered.answer == StepAnswer::child_ended) {
    collect_sim_output(exchange.sim, screen, steps);
    return failure(ended_early_message(*exchange.sim, unanswered.step));
  }
  take_back_request(exchange);
  collect_sim_output(exchange.sim, screen, steps);
  return failure(exchange.sim != nullptr ? no_answer_message(*exchange.sim, unanswered)
                                         : no_answer_message(exchange.dir, unanswered));
}

// Asks for step, reads it and shows it. How the run ends here (status 0
// once the model time has reached the end), else nothing.
std::optional<Outcome> play_step(const Exchange& exchange, int step, Screen& screen,
                                 std::vector<StepRecord>& steps) {
  const std::chrono::milliseconds timeout{
      static_cast<long long>(std::llround(exchange.timeout_s * 1000.0))};
  const std::function<void()> collect = [&] { collect_sim_output(exchange.sim, screen, steps); };
  StepRecord record;
  record.step = step;
  std::string error;
  const StepAnswer answer = request_step(exchange.watch, exchange.dir, timeout,
                                         exchange.sim != nullptr ? &exchange.sim->process : nullptr,
                                         collect, record.turnaround_us, error);
  if (answer == StepAnswer::failed) {
    return failure(error);
  }
  if (answer != StepAnswer::answered) {
    return unanswered_step(exchange, {step, answer, exchange.timeout_s}, screen, steps);
  }
  const double previous_time =
      steps.empty() ? -std::numeric_limits<double>::infinity() : steps.back().time_h;
  if (std::string problem = read_step(exchange.dir, previous_time, record); !problem.empty()) {
    return failure(problem);
  }
  steps.push_back(record);
  if (!show_step(screen, record, said_by(exchange.sim))) {
    return failure("gnuplot stopped drawing the live chart");
  }
  if (!(record.time_h < standard::end_h)) {
    return Outcome{};
  }
  return std::nullopt;
}

}  // namespace

void collect_sim_output(Simulation* sim, Screen& screen, const std::vector<StepRecord>& steps) {
  if (sim == nullptr) {
    return;
  }
  collect_output(*sim);
  show_said(screen, sim->said, steps.empty() ? nullptr : &steps.back());
}

Outcome play_steps(const Exchange& exchange, double fps, Screen& screen,
                   std::vector<StepRecord>& steps) {
  StepPacer pacer(fps);
  for (int step = 1; step <= max_steps(); ++step) {
    if (std::optional<Outcome> end = play_step(exchange, step, screen, steps)) {
      return *end;
    }
    pacer.wait_for_next_step();
    if (stop_signal() != 0) {
      return stopped_by_signal();
    }
  }
  return failure("the model time did not reach " + exact_number(standard::end_h) + " h in " +
                 std::to_string(max_steps()) + " steps");
}
