// Solving shipped levels: every level one by one, and the hardest of them (the one whose exact
// search stores the most states) on its own, so its time can be watched as levels change.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"

namespace {

const Tarnwick::LevelDatabase& Database() {
  // Built on the first call and kept until exit, so the level registration and both benchmarks
  // share one load.
  static const std::unique_ptr<Tarnwick::LevelDatabase> db =
      Tarnwick::LoadLevelDatabase(std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "levels.json");
  return *db;
}

void Solve(benchmark::State& state, const Tarnwick::Level& level) {
  Tarnwick::SolveResult last;
  for (auto _ : state) {
    last = Tarnwick::SolveLevel(level);
    // A level solved without an exact proof counts as an error too, as its move count might not be
    // the minimum.
    if (!last.solved || !last.exact) state.SkipWithError(last.solved ? "not proven exactly" : last.problem.c_str());
    benchmark::DoNotOptimize(last);
  }
  state.counters["minMoves"] = last.minMoves;
  state.counters["states"] = static_cast<double>(last.states);
  state.counters["cars"] = static_cast<double>(level.MovableObjects().size());
}

void SolveShippedLevel(benchmark::State& state) { Solve(state, *Database().GetLevel(static_cast<int>(state.range(0)))); }

// Apply calls this while the benchmarks register, before main runs, so the database is already
// read then; each index comes back as range(0).
void AllLevels(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < Database().LevelsCount(); ++i) b->Arg(i);
}

int HardestLevel() {
  static const int hardest = [] {
    int best = 0;
    size_t most = 0;
    for (int i = 0; i < Database().LevelsCount(); ++i) {
      const Tarnwick::SolveResult r = Tarnwick::SolveLevel(*Database().GetLevel(i));
      // Strictly greater, so a tie keeps the earlier level: state counts 5, 9, 9 give index 1.
      if (r.states > most) most = r.states, best = i;
    }
    return best;
  }();
  return hardest;
}

void SolveHardestShippedLevel(benchmark::State& state) {
  // This first call solves every level once, outside the timed loop; the next call reuses the
  // stored index.
  state.SetLabel("level " + std::to_string(HardestLevel()));
  Solve(state, *Database().GetLevel(HardestLevel()));
}

BENCHMARK(SolveShippedLevel)->Apply(AllLevels)->Unit(benchmark::kMicrosecond);
BENCHMARK(SolveHardestShippedLevel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
