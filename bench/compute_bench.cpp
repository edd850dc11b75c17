// The cost of the model's arithmetic, in ns per call: the closed form, the
// tridiagonal solver, the implicit step, and one whole step of the run loop
// (closed form at the new time plus implicit step); besides, the formatting
// of the result files' text. The argument is the
// number of interior nodes N; the program runs with 15, and 100 is the most
// the coefficient arrays hold.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <string>

#include "exchange/exchange_files.hpp"
#include "soiltemp/globals.hpp"

namespace {

// Profiles hold N + 2 values: the boundary nodes 0 and N + 1 around the interior.
using Profile = std::array<double, max_nodes + 2>;

// Sets the damping depth and the start time as the program does; returns the
// program's time step (h).
double set_up_run() {
  using namespace run_constants;
  const double kappa = thermal_diffusivity(lambda, Cv);
  zd = damping_depth(kappa, omega);
  t = 0.0;
  return time_step(dz, dtFactor, kappa);
}

// Moves the model time on by one step and wraps it after the run's end, so
// that every iteration evaluates the closed form at a time the run meets.
void next_time(double dt) {
  t = t + dt;
  if (!(t < run_constants::tend)) {
    t = 0.0;
  }
}

// What the run loop computes per step, without the files.
void run_loop_step(Profile& T, Profile& Ta, int N, double dt) {
  using namespace run_constants;
  next_time(dt);
  get_analytical_solution(Ta.data(), N + 1);
  advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);
}

// The run's start profile in T and the closed form at noon of day 1 in Ta:
// a step between them is one the run could take.
struct StepInputs {
  Profile T{};
  Profile Ta{};
};

StepInputs run_start(int N) {
  StepInputs in;
  get_analytical_solution(in.T.data(), N + 1);
  return in;
}

StepInputs inputs_at_noon(int N) {
  StepInputs in = run_start(N);
  t = 12.0;
  get_analytical_solution(in.Ta.data(), N + 1);
  return in;
}

void closed_form(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  const double dt = set_up_run();
  Profile v{};
  for (auto _ : state) {
    next_time(dt);
    get_analytical_solution(v.data(), N + 1);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
}

void tridiagonal_solve(benchmark::State& state) {
  using namespace run_constants;
  const int N = static_cast<int>(state.range(0));
  const double dt = set_up_run();
  auto [T, Ta] = inputs_at_noon(N);
  // One real step fills A and C and leaves row 1 of B as built (elimination
  // starts below it). Rebuild the right-hand side whose solution is the
  // step's result, so that every call solves the same system afresh.
  advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);
  std::array<double, max_nodes + 1> B0{};
  std::array<double, max_nodes + 1> D0{};
  for (int i = 1; i <= N; ++i) {
    B0[i] = B[1];
    D0[i] = B0[i] * T[i] + (i > 1 ? A[i] * T[i - 1] : 0.0) + (i < N ? C[i] * T[i + 1] : 0.0);
  }
  Profile x{};
  // The solver overwrites B and D, so each call restores them first: two
  // short copies that add a little to the figure at every size.
  for (auto _ : state) {
    std::copy_n(B0.data(), N + 1, B);
    std::copy_n(D0.data(), N + 1, D);
    solve_tridiagobal_matrix(x.data(), 1, N);
    benchmark::DoNotOptimize(x.data());
    benchmark::ClobberMemory();
  }
}

void implicit_step(benchmark::State& state) {
  using namespace run_constants;
  const int N = static_cast<int>(state.range(0));
  const double dt = set_up_run();
  auto [T, Ta] = inputs_at_noon(N);
  // With fixed boundary values the profile relaxes towards a straight line
  // between them, so it stays finite however many steps are taken.
  for (auto _ : state) {
    advance_numerical_solution(T.data(), Ta.data(), N, dt, Cv, lambda, theta);
    benchmark::DoNotOptimize(T.data());
    benchmark::ClobberMemory();
  }
}

// Exactly what the run loop computes per step, without the files.
void whole_step(benchmark::State& state) {
  using namespace run_constants;
  const int N = static_cast<int>(state.range(0));
  const double dt = set_up_run();
  auto [T, Ta] = run_start(N);
  // The boundary follows the daily cycle and the time wraps after three
  // days, so the profile stays within the surface's range of temperatures.
  for (auto _ : state) {
    run_loop_step(T, Ta, N, dt);
    benchmark::DoNotOptimize(T.data());
    benchmark::DoNotOptimize(Ta.data());
    benchmark::ClobberMemory();
  }
}

// The text of both result files, which the program builds after every step:
// part of each step's turnaround that the floor, given the text, leaves out.
void format_step_files(benchmark::State& state) {
  using namespace run_constants;
  const int N = static_cast<int>(state.range(0));
  const double dt = set_up_run();
  auto [T, Ta] = run_start(N);
  for (int step = 0; step < 10; ++step) {
    run_loop_step(T, Ta, N, dt);
  }
  for (auto _ : state) {
    std::string temperatures = format_temperature_csv(T.data(), Ta.data(), N);
    std::string model_time = format_model_time(t);
    benchmark::DoNotOptimize(temperatures.data());
    benchmark::DoNotOptimize(model_time.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(closed_form)->Arg(15)->Arg(100)->Unit(benchmark::kNanosecond);
BENCHMARK(tridiagonal_solve)->Arg(15)->Arg(100)->Unit(benchmark::kNanosecond);
BENCHMARK(implicit_step)->Arg(15)->Arg(100)->Unit(benchmark::kNanosecond);
// 50 besides 15 and 100: three sizes show whether the cost grows in a line.
BENCHMARK(whole_step)->Arg(15)->Arg(50)->Arg(100)->Unit(benchmark::kNanosecond);

BENCHMARK(format_step_files)->Arg(15)->Unit(benchmark::kNanosecond);

BENCHMARK_MAIN();
