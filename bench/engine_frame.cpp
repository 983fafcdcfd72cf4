// One engine frame with 1,000 updating components, 200 looping routines and 200 running
// tweens: the median time per frame, and the heap allocations a steady frame makes.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/Tween.h"
#include "tests/support/BusyScene.h"
#include "bench/CountingMalloc.h"

namespace {

void BM_EngineFrame(benchmark::State& state) {
  const busy_scene::Counts counts;
  busy_scene::Build(counts);
  engine::Engine& e = engine::Engine::Get();
  if (e.LiveComponentCount() != static_cast<size_t>(counts.components) ||
      e.RunningRoutineCount() != counts.routines || engine::Tween::ActiveCount() != counts.tweens) {
    state.SkipWithError("the scene did not reach its steady state");
    return;
  }
  process_allocations::Count allocations;
  for (auto _ : state) e.Frame(1.f / 60.f);
  allocations.Stop();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  state.counters["frees_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Frees()), benchmark::Counter::kAvgIterations);
  engine::Engine::Reset();
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->Repetitions(10)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
