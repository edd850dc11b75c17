// The cost of the model library's column step, in ns per step, on columns of
// 15 nodes (soiltemp's), 100, a thousand and a hundred thousand: the step's
// work and its memory are linear in the nodes, with no limit but memory; the
// 100 nodes are the dry step the water steps' costs are set against. Beside
// it, the step of a column whose soil holds water, on enthalpy, on 100 nodes:
// freezing and thawing at its top every step, thawed throughout, and through
// a winter's year beside the same year dry.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "model/enthalpy_step.hpp"
#include "model/grid.hpp"
#include "model/standard_case.hpp"
#include "model/theta_step.hpp"

namespace {

void column_step(benchmark::State& state) {
  const int N = static_cast<int>(state.range(0));
  const double dz = standard::depth_cm / N;
  const Column column = uniform_column(N, dz, standard::capacity, standard::conductivity);
  StepWorkspace workspace;
  std::vector<double> T(static_cast<std::size_t>(N) + 2, standard::surface_mean_C);
  double top = standard::surface_min_C;
  for (auto _ : state) {
    // Alternating surface values keep every step doing real work.
    top = top == standard::surface_min_C ? standard::surface_max_C : standard::surface_min_C;
    advance_column(column, workspace, T.data(), top, {BottomKind::given, standard::surface_mean_C},
                   0.01, standard::theta);
    benchmark::DoNotOptimize(T.data());
    benchmark::ClobberMemory();
  }
}

// The soiltemp column with a water content of 0.3, started at `start` and
// its surface alternating between low and high.
void water_step(benchmark::State& state, double start, double low, double high) {
  const int N = static_cast<int>(state.range(0));
  const double dz = standard::depth_cm / N;
  Water water;
  water.content = 0.3;
  const WaterColumn column =
      uniform_water_column(N, dz, standard::capacity, standard::conductivity, water);
  EnthalpyWorkspace workspace;
  std::vector<double> T(static_cast<std::size_t>(N) + 2, start);
  std::vector<double> H = column_enthalpy(column, T.data());
  double top = low;
  double iterations = 0;
  for (auto _ : state) {
    top = top == low ? high : low;
    iterations += advance_enthalpy(column, workspace, H.data(), T.data(), top,
                                   {BottomKind::given, start}, 0.01, standard::theta)
                      .iterations;
    benchmark::DoNotOptimize(T.data());
    benchmark::ClobberMemory();
  }
  state.counters["newton_iterations"] =
      benchmark::Counter(iterations, benchmark::Counter::kAvgIterations);
}

// A front at the top: the surface at −5 and +5 °C in turn over soil at 0.5 °C.
void water_step_front(benchmark::State& state) {
  water_step(state, 0.5, -5.0, 5.0);
}

// The water path with nothing to freeze: column_step's values.
void water_step_thawed(benchmark::State& state) {
  water_step(state, standard::surface_mean_C, standard::surface_min_C, standard::surface_max_C);
}

// A winter's surface, 2 °C with ±10 °C over the year and ±4 °C over the day,
// over a column 3 m deep at 100 nodes, in steps of an hour (°C at hour t).
double winter_surface(double t) {
  const double two_pi = 2 * 3.141592653589793;
  return 2 + 4 * std::sin(two_pi * t / 24) + 10 * std::cos(two_pi * (t - 4383) / 8766);
}

// The winter's steps through the year, dry or with water of 0.3: what a
// step costs over the freezing and thawing of a real year, where the front
// crosses a cell now and then.
void winter_step(benchmark::State& state, double water_content) {
  const int N = static_cast<int>(state.range(0));
  const double dz = 300.0 / N;
  const Column dry = uniform_column(N, dz, standard::capacity, standard::conductivity);
  Water water;
  water.content = water_content;
  const WaterColumn wet =
      uniform_water_column(N, dz, standard::capacity, standard::conductivity, water);
  StepWorkspace workspace;
  EnthalpyWorkspace enthalpy_workspace;
  std::vector<double> T(static_cast<std::size_t>(N) + 2, 2.0);
  std::vector<double> H = column_enthalpy(wet, T.data());
  double t = 0;
  for (auto _ : state) {
    t = t >= 8766 ? 1 : t + 1;
    const StepBottom bottom{BottomKind::given, 2.0};
    if (water_content > 0) {
      advance_enthalpy(wet, enthalpy_workspace, H.data(), T.data(), winter_surface(t), bottom, 1.0,
                       standard::theta);
    } else {
      advance_column(dry, workspace, T.data(), winter_surface(t), bottom, 1.0, standard::theta);
    }
    benchmark::DoNotOptimize(T.data());
    benchmark::ClobberMemory();
  }
}

void winter_step_dry(benchmark::State& state) {
  winter_step(state, 0.0);
}

void winter_step_water(benchmark::State& state) {
  winter_step(state, 0.3);
}

}  // namespace

BENCHMARK(winter_step_dry)->Arg(100);
BENCHMARK(winter_step_water)->Arg(100);
BENCHMARK(column_step)->Arg(15)->Arg(100)->Arg(1000)->Arg(100000);
BENCHMARK(water_step_front)->Arg(100);
BENCHMARK(water_step_thawed)->Arg(100);

BENCHMARK_MAIN();
