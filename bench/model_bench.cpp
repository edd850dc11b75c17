// The cost of the model library's column step, in ns per step, on columns of
// 15 nodes (soiltemp's), a thousand and a hundred thousand: the step's work
// and its memory are linear in the nodes, with no limit but memory.
#include <benchmark/benchmark.h>

#include <vector>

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

}  // namespace

BENCHMARK(column_step)->Arg(15)->Arg(1000)->Arg(100000);

BENCHMARK_MAIN();
