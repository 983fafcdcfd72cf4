// A long headless session of the puzzle: level after level of the shipped database played
// through the pointer with random swipes, with skips, replays and the taps that leave the win
// screen. Every 100 levels it prints the pool sizes, the scene's objects, live components,
// routines and tweens, and the resident memory, so that growth from level to level shows.
// Meant for the sanitizer build (crashes and leaks abort it):
//   build/asan/bench/bench_puzzle_soak [--levels N] [--seed S]
// It exits 1 when the scene holds more objects outside the pools at the end than after the first
// cycle of levels (the pools themselves grow to the largest level played).
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "content/PuzzleInterface.h"
#include "content/PuzzleScene.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Tween.h"
#include "kit/AudioController.h"
#include "kit/Pool.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

void Frames(int n) {
  for (int i = 0; i < n; ++i) engine::Engine::Get().Frame(kFrame);
}

long ResidentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

int TreeSize(const engine::Transform& t) {
  int n = 1;
  for (const engine::Transform* c : t.Children()) n += TreeSize(*c);
  return n;
}

// The puzzle's pools, and how many pooled objects and scene objects (with their children) they hold.
struct PoolFigures {
  int pooled = 0, objects = 0;
};

PoolFigures Pools() {
  const Tarnwick::LevelDatabase* db = GameController::LevelDatabase();
  std::vector<std::string> names = {"coins"};
  for (int i = 0; db && i < db->ObstaclesCount(); ++i) names.push_back("Obstacle_" + std::to_string(i));
  for (int i = 0; db && i < db->MovableObjectsCount(); ++i) {
    const GridCell s = db->GetMovableObject(i)->Size();
    names.push_back("Movable_" + std::to_string(s.x) + "x" + std::to_string(s.y));
  }
  PoolFigures f;
  for (const std::string& name : names) {
    const Tarnwick::Pool pool = Tarnwick::PoolManager::GetPool(name);
    f.pooled += pool.Count();
    for (engine::SceneObject* o : pool.Objects()) f.objects += TreeSize(o->GetTransform());
  }
  return f;
}

// Scene objects that do not belong to a pool: these must not grow from level to level.
size_t OtherObjects() { return engine::Engine::Get().ObjectCount() - static_cast<size_t>(Pools().objects); }

void Report(int levels) {
  engine::Engine& e = engine::Engine::Get();
  std::printf(
      "levels %5d  pools %d pooled %4d  objects %5zu (outside pools %4zu)  components %5zu  routines %4d  tweens %4d  "
      "rss %6ld KiB\n",
      levels, Tarnwick::PoolManager::PoolCount(), Pools().pooled, e.ObjectCount(), OtherObjects(),
      e.LiveComponentCount(), e.RunningRoutineCount(), engine::Tween::ActiveCount(), ResidentKiB());
  std::fflush(stdout);
}

// A press on a car and a swipe of 150 pixels along one of the screen axes.
void SwipeACar(std::mt19937& rng) {
  const int n = LevelObjectsSpawner::MovablesCount();
  engine::Camera* camera = CameraController::MainCamera();
  if (n == 0 || !camera) return;
  MovableController* car = LevelObjectsSpawner::GetCar(std::uniform_int_distribution<int>(0, n - 1)(rng));
  if (!car || !car->GetObject().ActiveInHierarchy()) return;
  const Vec3 s = camera->WorldToScreenPoint(car->Position());
  const Vec2 from{s.x, s.y};
  const Vec2 ways[] = {{0, 150}, {0, -150}, {150, 0}, {-150, 0}};
  const Vec2 to = from + ways[std::uniform_int_distribution<int>(0, 3)(rng)];
  using engine::PointerEventKind;
  engine::Input::QueuePointer(PointerEventKind::Down, from);
  Frames(1);
  engine::Input::QueuePointer(PointerEventKind::Move, (from + to) * 0.5f);
  Frames(1);
  engine::Input::QueuePointer(PointerEventKind::Move, to);
  Frames(1);
  engine::Input::QueuePointer(PointerEventKind::Up, to);
  Frames(1);
}

void Tap(Vec2 at) {
  engine::Input::QueuePointer(engine::PointerEventKind::Down, at);
  Frames(1);
  engine::Input::QueuePointer(engine::PointerEventKind::Up, at);
  Frames(1);
}

}  // namespace

int main(int argc, char** argv) {
  int levels = 1000;
  unsigned seed = 1;
  bool drainRecords = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--levels") == 0) levels = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--seed") == 0) seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
    if (std::strcmp(argv[i], "--keep-records") == 0) drainRecords = std::strcmp(argv[i + 1], "0") == 0;
  }
  std::mt19937 rng(seed);
  engine::Random::Seed(seed);
  auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; };

  char pattern[] = "/tmp/lotwhirl-soak-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern) ? pattern : "";
  engine::Application::SetPersistentDataPath(folder);
  engine::Screen::SetSize(1080, 1920);
  content::BuildPuzzleObjects(content::PuzzleLevels(), content::PuzzleConfigurations());
  content::BuildPuzzleInterface();
  Frames(1);
  const Vec2 centre{540, 960};
  Tap(centre);  // the first tap starts the game
  Frames(70);

  const int cycle = GameController::LevelDatabase() ? GameController::LevelDatabase()->LevelsCount() : 0;
  size_t objectsAfterCycle = 0;
  int won = 0, skipped = 0, replayed = 0;
  for (int level = 1; level <= levels; ++level) {
    // Up to 30 swipes; now and then a replay, and a skip when the level will not clear.
    for (int swipe = 0; swipe < 30 && !GameController::WinStage(); ++swipe) {
      UITouchHandler::SetEnabled(true);
      SwipeACar(rng);
      Frames(std::uniform_int_distribution<int>(0, 40)(rng));
      if (chance(0.01)) {
        GameController::ReplayLevel();
        ++replayed;
        Frames(90);
      }
    }
    for (int i = 0; i < 600 && !GameController::WinStage() && !LevelObjectsSpawner::IsMovablesEmpty(); ++i) Frames(1);
    if (!GameController::WinStage()) {
      GameController::SkipLevel();
      ++skipped;
    } else {
      ++won;
    }
    // The win screen: the coins rain and are counted, then a tap goes on to the next level.
    Frames(240);
    UITouchHandler::SetEnabled(true);
    Tap(centre);
    if (GameController::WinStage()) GameController::NextLevel(true);
    Frames(90);
    if (drainRecords) {
      // What the headless backends and the log record for the runner's dump, read as it would.
      engine::Audio::ClearPlayed();
      Tarnwick::AudioController::TakePlayedSounds();
      engine::Log::Clear();
    }
    if (level % 100 == 0 || level == levels) Report(level);
    if (level == std::max(cycle, 100)) objectsAfterCycle = OtherObjects();
  }
  std::printf("won %d  skipped %d  replays %d\n", won, skipped, replayed);
  const size_t objectsAtEnd = OtherObjects();
  engine::Engine::Reset();
  std::filesystem::remove_all(folder);
  if (objectsAfterCycle > 0 && objectsAtEnd > objectsAfterCycle) {
    std::printf("the scene grew from %zu to %zu objects outside the pools\n", objectsAfterCycle, objectsAtEnd);
    return 1;
  }
  return 0;
}
