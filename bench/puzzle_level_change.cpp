// A level change of the puzzle on the shipped levels: the largest level (most cars and
// obstacles) built at once, alternating with the next largest, on pools that have grown to both.
// Reports the time per change and the scene objects a change creates once the pools are warm
// (none), and the same for a change with its transition played to the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <vector>

#include "content/PuzzleInterface.h"
#include "content/PuzzleScene.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelPoolHandler.h"

namespace {

class PuzzleScene {
 public:
  PuzzleScene() {
    engine::Engine::Reset();
    char pattern[] = "/tmp/lotwhirl-bench-XXXXXX";
    if (::mkdtemp(pattern)) folder_ = pattern;
    engine::Application::SetPersistentDataPath(folder_);
    engine::Screen::SetSize(1080, 1920);
    content::BuildPuzzleObjects(content::PuzzleLevels(), content::PuzzleConfigurations());
    content::BuildPuzzleInterface();
    engine::Engine::Get().Frame(1.f / 60.f);
    const Tarnwick::LevelDatabase* levels = GameController::LevelDatabase();
    std::vector<int> order(static_cast<size_t>(levels ? levels->LevelsCount() : 0));
    std::iota(order.begin(), order.end(), 0);
    auto size = [levels](int i) {
      const Tarnwick::Level* l = levels->GetLevel(i);
      return l->MovableObjects().size() + static_cast<size_t>(l->ObstaclesCount());
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return size(a) > size(b); });
    if (order.size() >= 2) {
      largest_ = order[0];
      next_ = order[1];
      objects_ = size(largest_);
    }
  }
  ~PuzzleScene() {
    engine::Engine::Reset();
    std::filesystem::remove_all(folder_);
  }
  bool Ready() const { return largest_ >= 0; }
  int Largest() const { return largest_; }
  int Next() const { return next_; }
  size_t LargestObjects() const { return objects_; }

 private:
  std::filesystem::path folder_;
  int largest_ = -1, next_ = -1;
  size_t objects_ = 0;
};

void BM_LevelChangeAtOnce(benchmark::State& state) {
  PuzzleScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("the shipped database has fewer than two levels");
    return;
  }
  engine::Engine& e = engine::Engine::Get();
  for (int i = 0; i < 3; ++i) {
    GameController::StartLevel(scene.Next(), false);
    GameController::StartLevel(scene.Largest(), false);
  }
  e.Frame(1.f / 60.f);
  const size_t warm = e.ObjectCount();
  bool toLargest = false;
  for (auto _ : state) {
    GameController::StartLevel(toLargest ? scene.Largest() : scene.Next(), false);
    toLargest = !toLargest;
  }
  e.Frame(1.f / 60.f);
  state.counters["objects_created"] = static_cast<double>(e.ObjectCount() - warm);
  state.counters["level_objects"] = static_cast<double>(scene.LargestObjects());
}

// The change after a win: the transition and both pop-in routines, run frame by frame to their end.
void BM_LevelChangeWithTransition(benchmark::State& state) {
  PuzzleScene scene;
  if (!scene.Ready()) {
    state.SkipWithError("the shipped database has fewer than two levels");
    return;
  }
  engine::Engine& e = engine::Engine::Get();
  const Tarnwick::LevelDatabase* levels = GameController::LevelDatabase();
  // After a win every car has left and the obstacles have popped out.
  auto change = [&](int level) {
    LevelPoolHandler::ReturnMovablesToPool();
    LevelPoolHandler::ReturnObstaclesToPool();
    LevelController::InitLevelWithTransition(*levels->GetLevel(level));
    e.RunSeconds(1.5f);
  };
  change(scene.Next());
  change(scene.Largest());
  const size_t warm = e.ObjectCount();
  bool toLargest = false;
  for (auto _ : state) {
    change(toLargest ? scene.Largest() : scene.Next());
    toLargest = !toLargest;
  }
  state.counters["objects_created"] = static_cast<double>(e.ObjectCount() - warm);
}

BENCHMARK(BM_LevelChangeAtOnce)->Unit(benchmark::kMicrosecond)->Repetitions(5)->DisplayAggregatesOnly(true);
BENCHMARK(BM_LevelChangeWithTransition)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
