// Every car of the largest shipped level swiped forwards at once: the cars that are free drive
// out, turn onto the roads and leave, the others run into their neighbours and bump back. Reports
// the median time of one whole headless frame (logic, physics, contacts, routines and tweens)
// over the frames of those drives; the level is built again, untimed, whenever it has settled.
// Every heap allocation of the process made in those frames is counted (aim: none), after one
// drive that fills the pools, and the same for the lot standing idle.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "bench/CountingMalloc.h"
#include "bench/DriveOut.h"
#include "bench/LargestLevel.h"
#include "bench/MeasuringTime.h"
#include "content/PuzzleScene.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"

namespace {

// A fresh puzzle on a data folder of its own, ready on the largest shipped lot: that lot's index,
// or -1 (and the benchmark marked skipped) when the database has no level.
int OpenLargestLot(benchmark::State& state, std::filesystem::path& folder) {
  engine::Engine::Reset();
  char pattern[] = "/tmp/lotwhirl-bench-XXXXXX";
  folder = ::mkdtemp(pattern) ? pattern : "";
  engine::Application::SetPersistentDataPath(folder);
  engine::Screen::SetSize(1080, 1920);
  content::BuildPuzzleObjects(content::PuzzleLevels(), content::PuzzleConfigurations());
  engine::Engine::Get().Frame(1.f / 60.f);
  const int level = bench::LargestLevel(GameController::LevelDatabase());
  if (level < 0) state.SkipWithError("the shipped database has no level");
  return level;
}

void BM_EveryCarDrivesOut(benchmark::State& state) {
  std::filesystem::path folder;
  const int level = OpenLargestLot(state, folder);
  if (level < 0) return;
  engine::Engine& e = engine::Engine::Get();
  const int cars = static_cast<int>(GameController::LevelDatabase()->GetLevel(level)->MovableObjects().size());

  std::vector<double> frameNs;
  frameNs.reserve(1 << 16);
  // One whole drive first, untimed and uncounted: what it leaves in the engine's pools (routine
  // frames, tweens, the physics library's blocks) is what every later drive reuses.
  bench::StartDrive(level);
  for (int frame = 0; frame < 600 && !bench::DriveSettled(); ++frame) e.Frame(1.f / 60.f);
  bench::StartDrive(level);
  int framesThisDrive = 0;
  process_allocations::Count allocations;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    e.Frame(1.f / 60.f);
    const auto t1 = std::chrono::steady_clock::now();
    frameNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count());
    if (++framesThisDrive >= 600 || bench::DriveSettled()) {
      allocations.Stop();
      state.PauseTiming();
      bench::StartDrive(level);
      framesThisDrive = 0;
      state.ResumeTiming();
      allocations.Resume();
    }
  }
  allocations.Stop();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations.Allocations()) / static_cast<double>(std::max<size_t>(frameNs.size(), 1));
  std::sort(frameNs.begin(), frameNs.end());
  state.counters["median_frame_us"] = frameNs.empty() ? 0.0 : frameNs[frameNs.size() / 2] / 1000.0;
  state.counters["p90_frame_us"] = frameNs.empty() ? 0.0 : frameNs[frameNs.size() * 9 / 10] / 1000.0;
  state.counters["cars"] = cars;
  engine::Engine::Reset();
  std::filesystem::remove_all(folder);
}

// The same lot standing still, nothing touched: the idle frame and its allocations.
void BM_IdleLotFrame(benchmark::State& state) {
  std::filesystem::path folder;
  const int level = OpenLargestLot(state, folder);
  if (level < 0) return;
  engine::Engine& e = engine::Engine::Get();
  GameController::StartLevel(level, false);
  e.RunSeconds(3.f);
  process_allocations::Count allocations;
  for (auto _ : state) e.Frame(1.f / 60.f);
  allocations.Stop();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  state.counters["cars"] = LevelObjectsSpawner::MovablesCount();
  engine::Engine::Reset();
  std::filesystem::remove_all(folder);
}

BENCHMARK(BM_EveryCarDrivesOut)->Unit(benchmark::kMicrosecond)->Apply(bench::MinTimeWhenMeasuring<2>);
BENCHMARK(BM_IdleLotFrame)->Unit(benchmark::kMicrosecond)->Apply(bench::MinTimeWhenMeasuring<1>);

}  // namespace

LOTWHIRL_BENCHMARK_MAIN()
