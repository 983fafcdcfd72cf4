#include "src/puzzle/flow/LevelObjectsSpawner.h"

#include <algorithm>
#include <cstdint>

#include "engine/Log.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelPoolHandler.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/ObstacleController.h"
#include "src/puzzle/presentation/GameAudioController.h"

namespace {

const engine::ResetHook kResetHook{LevelObjectsSpawner::ResetClassState};

constexpr Vec3 kFull{1, 1, 1};
constexpr Vec3 kHalf{0.5f, 0.5f, 0.5f};
constexpr Vec3 kNone{0, 0, 0};
constexpr float kPopInFirst = 0.15f, kPopInSecond = 0.35f;
constexpr float kPopOutFirst = 0.35f, kPopOutSecond = 0.15f;
constexpr float kFinalWait = 0.5f;

// What is placed of one kind of element: the list in spawn order, the element placed from each
// entry of the level's list, and a count of spawns that lets a pop-out routine tell whether a
// newer level has been placed since it began.
template <class T>
struct Placed {
  std::vector<engine::Ref<T>> listed;
  std::vector<engine::Ref<T>> byEntry;
  uint64_t generation = 0;

  // Elements whose objects are gone (a rebuilt pool) drop out of the list.
  std::vector<engine::Ref<T>>& Live() {
    std::erase_if(listed, [](const engine::Ref<T>& r) { return !r; });
    return listed;
  }
  bool Lists(const T* element) const {
    return std::any_of(listed.begin(), listed.end(), [element](const engine::Ref<T>& r) { return r.Get() == element; });
  }
  // An element a pop-out began with stays with the newer level when that level placed it again.
  bool TakenOver(uint64_t since, const T* element) const { return since != generation && Lists(element); }
  void Clear() {
    listed.clear();
    byEntry.clear();
  }
};

Placed<MovableController> cars;
Placed<ObstacleController> obstacles;

// Takes an object of the kind's pool and the element component on it; null (logged) when the
// kind has no pool or its template no such component.
template <class T, class Kind>
T* Take(const Kind& kind, Tarnwick::Pool pool, const char* what) {
  if (!pool) {
    engine::Log::Error(std::string("No pool for the ") + what + " kind " + kind.Key() + "; it is left out");
    return nullptr;
  }
  engine::SceneObject* object = Tarnwick::PoolManager::TakeObject(pool);
  if (!object) return nullptr;
  T* element = object->GetComponent<T>();
  if (!element) {
    engine::Log::Error(std::string("The template of ") + kind.Key() + " has no " + what + " component");
    object->SetActive(false);
    return nullptr;
  }
  // A pop-out of an earlier level may still be animating this object: it is placed anew now.
  engine::Tween::KillAll(object);
  return element;
}

void PopIn(engine::Transform& t) {
  engine::Ref<engine::SceneObject> object(&t.Object());
  engine::Tween::Scale(t, kHalf, kPopInFirst, Ease::Type::Linear).OnComplete([object] {
    if (object) engine::Tween::Scale(object->GetTransform(), kFull, kPopInSecond, Ease::Type::BackOut);
  });
}

// Shrinks an element away; at the end `done` runs unless the element was placed again meanwhile.
template <class T, class Done>
void PopOut(T& element, Done done) {
  engine::Ref<T> ref(&element);
  engine::Tween::Scale(element.GetTransform(), kHalf, kPopOutFirst, Ease::Type::BackIn).OnComplete([ref, done] {
    if (!ref) return;
    engine::Tween::Scale(ref->GetTransform(), kNone, kPopOutSecond, Ease::Type::Linear).OnComplete([ref, done] {
      if (T* e = ref.Get()) done(*e);
    });
  });
}

}  // namespace

void LevelObjectsSpawner::ResetClassState() {
  cars = {};
  obstacles = {};
}

void LevelObjectsSpawner::OnCreate() {
  cars.Clear();
  obstacles.Clear();
}

float LevelObjectsSpawner::StepFor(int count) {
  if (count <= 4) return 0.05f;
  if (count <= 9) return 0.03f;
  return 0.016f;
}

int LevelObjectsSpawner::MovablesCount() { return static_cast<int>(cars.Live().size()); }

MovableController* LevelObjectsSpawner::GetCar(int index) {
  auto& list = cars.Live();
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].Get() : nullptr;
}

int LevelObjectsSpawner::ObstaclesCount() { return static_cast<int>(obstacles.Live().size()); }

ObstacleController* LevelObjectsSpawner::GetObstacle(int index) {
  auto& list = obstacles.Live();
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].Get() : nullptr;
}

MovableController* LevelObjectsSpawner::CarOfEntry(int index) {
  return index >= 0 && index < static_cast<int>(cars.byEntry.size()) ? cars.byEntry[static_cast<size_t>(index)].Get()
                                                                      : nullptr;
}

ObstacleController* LevelObjectsSpawner::ObstacleOfEntry(int index) {
  return index >= 0 && index < static_cast<int>(obstacles.byEntry.size())
             ? obstacles.byEntry[static_cast<size_t>(index)].Get()
             : nullptr;
}

// ---- placing ----

void LevelObjectsSpawner::SpawnCars(bool scaled) {
  ++cars.generation;
  cars.Clear();
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  if (!level) return;
  const auto& records = level->MovableObjects();
  cars.byEntry.resize(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    const Tarnwick::MovableObjectData& record = records[i];
    auto* car = Take<MovableController>(record.MovableObject(), LevelPoolHandler::GetMovablePool(record.MovableObject()), "car");
    if (!car) continue;
    car->Init(record, level->Size());
    car->GetTransform().SetLocalScale(scaled ? kFull : kNone);
    cars.listed.emplace_back(car);
    cars.byEntry[i] = car;
  }
}

void LevelObjectsSpawner::SpawnObstacles(bool scaled) {
  ++obstacles.generation;
  obstacles.Clear();
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  if (!level) return;
  obstacles.byEntry.resize(static_cast<size_t>(level->ObstaclesCount()));
  for (int i = 0; i < level->ObstaclesCount(); ++i) {
    const Tarnwick::ObstacleData& record = level->GetObstacle(i);
    auto* obstacle =
        Take<ObstacleController>(record.Obstacle(), LevelPoolHandler::GetObstaclePool(record.Obstacle()), "obstacle");
    if (!obstacle) continue;
    obstacle->GetTransform().SetLocalScale(kFull);
    obstacle->Init(record, level->Size());
    obstacle->GetTransform().SetLocalScale(scaled ? kFull : kNone);
    obstacles.listed.emplace_back(obstacle);
    obstacles.byEntry[static_cast<size_t>(i)] = obstacle;
  }
}

// ---- pop-in ----

engine::Routine LevelObjectsSpawner::SpawnBounceCars() {
  SpawnCars(false);
  const uint64_t generation = cars.generation;
  const auto placed = cars.listed;
  const int n = static_cast<int>(placed.size());
  const float step = StepFor(n);
  for (int i = 0; i < n; ++i) {
    // A newer spawn has taken over the list and pops its own cars in.
    if (generation != cars.generation) break;
    if (MovableController* car = placed[static_cast<size_t>(i)].Get()) {
      PopIn(car->GetTransform());
      Tarnwick::GameAudioController::PlayBounceSpawn(PopPitch(i, n));
    }
    co_await engine::WaitSeconds(step);
  }
  co_await engine::WaitSeconds(step * static_cast<float>(n) + kFinalWait);
}

engine::Routine LevelObjectsSpawner::SpawnBounceObstacles() {
  SpawnObstacles(false);
  const uint64_t generation = obstacles.generation;
  const auto placed = obstacles.listed;
  const int n = static_cast<int>(placed.size());
  const float step = StepFor(n);
  for (int i = 0; i < n; ++i) {
    if (generation != obstacles.generation) break;
    if (ObstacleController* obstacle = placed[static_cast<size_t>(i)].Get()) {
      PopIn(obstacle->GetTransform());
      Tarnwick::GameAudioController::PlayBounceSpawn(PopPitch(i, n));
    }
    co_await engine::WaitSeconds(step);
  }
}

// ---- pop-out ----

engine::Routine LevelObjectsSpawner::HideBounceCars() {
  const uint64_t generation = cars.generation;
  const auto hiding = cars.Live();
  const int n = static_cast<int>(hiding.size());
  const float step = StepFor(n);
  for (int i = 0; i < n; ++i) {
    MovableController* car = hiding[static_cast<size_t>(i)].Get();
    if (car && !cars.TakenOver(generation, car)) {
      PopOut(*car, [generation](MovableController& c) {
        if (cars.TakenOver(generation, &c)) return;
        c.GetObject().SetActive(false);
        c.GetTransform().SetLocalScale(kFull);
        c.Disable();
      });
      Tarnwick::GameAudioController::PlayBounceHide(PopPitch(i, n));
    }
    co_await engine::WaitSeconds(step);
  }
  co_await engine::WaitSeconds(step * static_cast<float>(n) + kFinalWait);
  if (generation == cars.generation) cars.listed.clear();
}

engine::Routine LevelObjectsSpawner::HideBounceObstacles() {
  const uint64_t generation = obstacles.generation;
  const auto hiding = obstacles.Live();
  const int n = static_cast<int>(hiding.size());
  const float step = StepFor(n);
  for (int i = 0; i < n; ++i) {
    ObstacleController* obstacle = hiding[static_cast<size_t>(i)].Get();
    if (obstacle && !obstacles.TakenOver(generation, obstacle)) {
      PopOut(*obstacle, [generation](ObstacleController& o) {
        if (obstacles.TakenOver(generation, &o)) return;
        o.GetObject().SetActive(false);
        o.GetTransform().SetLocalScale(kFull);
        o.Disable();
      });
      Tarnwick::GameAudioController::PlayBounceHide(PopPitch(i, n));
    }
    co_await engine::WaitSeconds(step);
  }
  co_await engine::WaitSeconds(step * static_cast<float>(n) + kFinalWait);
  // Returning every obstacle would take the newer level's away too; the ones hidden here have
  // gone back one by one.
  if (generation != obstacles.generation) co_return;
  obstacles.listed.clear();
  LevelPoolHandler::ReturnObstaclesToPool();
}

// ---- cars leaving and the tutorial ----

bool LevelObjectsSpawner::RemoveCar(MovableController& movable) {
  auto& list = cars.Live();
  auto it = std::find_if(list.begin(), list.end(), [&](const engine::Ref<MovableController>& r) { return r.Get() == &movable; });
  const bool listed = it != list.end();
  if (listed) list.erase(it);
  movable.Disable();
  return listed;
}

void LevelObjectsSpawner::DisableMovables() {
  for (auto& ref : cars.Live())
    if (MovableController* car = ref.Get()) car->Disable();
}

void LevelObjectsSpawner::SetInteractables(const MovableController* interactableCar) {
  for (auto& ref : cars.Live())
    if (MovableController* car = ref.Get()) car->SetInteractable(car == interactableCar);
}

void LevelObjectsSpawner::ResetInteractables() {
  for (auto& ref : cars.Live())
    if (MovableController* car = ref.Get()) car->SetInteractable(true);
}
