// Solving every shipped level, one benchmark per level.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"

namespace {

const Tarnwick::LevelDatabase& Database() {
  static const std::unique_ptr<Tarnwick::LevelDatabase> db =
      Tarnwick::LoadLevelDatabase(std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "levels.json");
  return *db;
}

void SolveShippedLevel(benchmark::State& state) {
  const Tarnwick::Level& level = *Database().GetLevel(static_cast<int>(state.range(0)));
  int moves = 0;
  for (auto _ : state) {
    Tarnwick::SolveResult r = Tarnwick::SolveLevel(level);
    if (!r.solved) state.SkipWithError(r.problem.c_str());
    moves = r.minMoves;
    benchmark::DoNotOptimize(r);
  }
  state.counters["minMoves"] = moves;
  state.counters["cars"] = static_cast<double>(level.MovableObjects().size());
}

void AllLevels(benchmark::internal::Benchmark* b) {
  for (int i = 0; i < Database().LevelsCount(); ++i) b->Arg(i);
}

BENCHMARK(SolveShippedLevel)->Apply(AllLevels)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
