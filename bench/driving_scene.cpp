// The driving scene: building it (every level of the levels file laid out, the four cars, the
// interface) as a retry or "next" does, one frame with the car driving through the yard, and one
// with the car backed against what stands behind it, with the heap allocations those frames make.
#include <benchmark/benchmark.h>

#include "content/Scenes.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "kit/CarController.h"
#include "src/driving/Col.h"
#include "src/driving/GManager.h"
#include "src/shell/MainMenu.h"
#include "src/shell/MissionSelection_CS.h"
#include "bench/CountingMalloc.h"

namespace {

void Open(int level) {
  MissionSelection_CS::levelno = level;
  engine::Scenes::LoadNow(content::kDrivingScene);
  engine::Engine::Get().RunFrames(1);
}

void BM_BuildDrivingScene(benchmark::State& state) {
  engine::Engine::Reset();
  content::RegisterScenes();
  Open(0);  // meshes are built once for the run, as in the game
  for (auto _ : state) Open(static_cast<int>(state.iterations() % 13));
  engine::Engine::Reset();
}

void BM_DrivingFrame(benchmark::State& state) {
  engine::Engine::Reset();
  content::RegisterScenes();
  Open(3);
  engine::Input::QueueKey("up", true);
  engine::Engine::Get().RunSeconds(1.f);
  process_allocations::Count allocations;
  // Frames until the car reaches the first wall, then a fresh start: the measured frames are
  // all of a car under way.
  for (auto _ : state) {
    engine::Engine::Get().Frame(1.f / 60.f);
    state.PauseTiming();
    GManager* gm = GManager::gm.Get();
    if (!gm || gm->PlayerCar()->GetTransform().Position().z > -16.f) {
      allocations.Stop();  // the fresh start is not a steady frame
      Open(3);
      engine::Input::QueueKey("up", true);
      engine::Engine::Get().RunSeconds(0.5f);
      allocations.Resume();
    }
    state.ResumeTiming();
  }
  allocations.Stop();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  engine::Engine::Reset();
}

// The car backed into what stands behind its start (the fence, on level 3) with the pedal held:
// it rocks against it, so the contact's parting check runs on every physics step. The hits
// counter must stay at the one hit of the bump.
void BM_DrivingFrameAgainstAWall(benchmark::State& state) {
  engine::Engine::Reset();
  content::RegisterScenes();
  Open(3);
  Col* referee = GManager::gm.Get()->PlayerCar()->GetComponent<Col>();
  engine::Input::QueueKey("down", true);
  for (int i = 0; i < 60 * 20 && referee->Colll == 0; ++i) engine::Engine::Get().Frame(1.f / 60.f);
  if (referee->Colll == 0) {
    state.SkipWithError("backing up, the car touched nothing");
    return;
  }
  engine::Engine::Get().RunSeconds(1.f);
  process_allocations::Count allocations;
  for (auto _ : state) engine::Engine::Get().Frame(1.f / 60.f);
  allocations.Stop();
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Allocations()), benchmark::Counter::kAvgIterations);
  state.counters["hits"] = referee->Colll;
  engine::Engine::Reset();
}

BENCHMARK(BM_BuildDrivingScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrivingFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_DrivingFrameAgainstAWall)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
