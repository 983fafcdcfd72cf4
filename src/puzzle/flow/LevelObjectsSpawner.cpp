#include "src/puzzle/flow/LevelObjectsSpawner.h"

#include <algorithm>
#include <cstdint>

#include "engine/Log.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelPoolHandler.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/ObstacleController.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/store/CarSkinProduct.h"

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
  T* At(int index) {
    auto& list = Live();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)].Get() : nullptr;
  }
  T* OfEntry(int index) const {
    return index >= 0 && index < static_cast<int>(byEntry.size()) ? byEntry[static_cast<size_t>(index)].Get() : nullptr;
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

// The palette of the car skin in use; an empty one without a skin.
const ColorPack& CarPalette() {
  static const ColorPack none;
  const Tarnwick::CarSkinProduct* skin = GameController::CharacterSkinProduct();
  return skin ? skin->Palette() : none;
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

// Places an element from each record of the current level's list (`records` of the level), at
// full size (an obstacle's Init switches its blocking collider on at the size it has) and then
// at full size or none; `take` gives the element for a record, or null to leave it out.
template <class T, class Records, class TakeOne>
void Place(Placed<T>& placed, Records records, bool scaled, TakeOne take) {
  ++placed.generation;
  placed.Clear();
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  if (!level) return;
  const auto& list = (level->*records)();
  placed.byEntry.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    T* element = take(list[i]);
    if (!element) continue;
    element->GetTransform().SetLocalScale(kFull);
    element->Init(list[i], level->Size());
    element->GetTransform().SetLocalScale(scaled ? kFull : kNone);
    placed.listed.emplace_back(element);
    placed.byEntry[i] = element;
  }
}

// After the last of n pops has begun: as long again and half a second, until every pop has ended.
float Settling(int n) { return LevelObjectsSpawner::StepFor(n) * static_cast<float>(n) + kFinalWait; }

// Pops the listed elements in one after another, each with its sound.
template <class T>
engine::Routine PopInAll(Placed<T>& placed) {
  const uint64_t generation = placed.generation;
  const auto popping = placed.listed;
  const int n = static_cast<int>(popping.size());
  const float step = LevelObjectsSpawner::StepFor(n);
  for (int i = 0; i < n; ++i) {
    // A newer spawn has taken over the list and pops its own elements in.
    if (generation != placed.generation) break;
    if (T* element = popping[static_cast<size_t>(i)].Get()) {
      PopIn(element->GetTransform());
      Tarnwick::GameAudioController::PlayBounceSpawn(LevelObjectsSpawner::PopPitch(i, n));
    }
    co_await engine::WaitSeconds(step);
  }
}

// Shrinks the listed elements away one after another, each with its sound, hides and disables
// each at its end; once all have ended, empties the list and runs `afterwards`, unless a newer
// level was placed meanwhile.
template <class T, class Afterwards>
engine::Routine PopOutAll(Placed<T>& placed, Afterwards afterwards) {
  const uint64_t generation = placed.generation;
  const auto hiding = placed.Live();
  const int n = static_cast<int>(hiding.size());
  const float step = LevelObjectsSpawner::StepFor(n);
  for (int i = 0; i < n; ++i) {
    T* element = hiding[static_cast<size_t>(i)].Get();
    if (element && !placed.TakenOver(generation, element)) {
      PopOut(*element, [&placed, generation](T& e) {
        if (placed.TakenOver(generation, &e)) return;
        e.GetObject().SetActive(false);
        e.GetTransform().SetLocalScale(kFull);
        e.Disable();
      });
      Tarnwick::GameAudioController::PlayBounceHide(LevelObjectsSpawner::PopPitch(i, n));
    }
    co_await engine::WaitSeconds(step);
  }
  co_await engine::WaitSeconds(Settling(n));
  if (generation != placed.generation) co_return;
  placed.listed.clear();
  afterwards();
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

float LevelObjectsSpawner::PopInSeconds(int count) {
  return count > 0 ? StepFor(count) * static_cast<float>(count - 1) + kPopInFirst + kPopInSecond : 0.f;
}

float LevelObjectsSpawner::StepFor(int count) {
  if (count <= 4) return 0.05f;
  if (count <= 9) return 0.03f;
  return 0.016f;
}

int LevelObjectsSpawner::MovablesCount() { return static_cast<int>(cars.Live().size()); }

MovableController* LevelObjectsSpawner::GetCar(int index) { return cars.At(index); }

int LevelObjectsSpawner::ObstaclesCount() { return static_cast<int>(obstacles.Live().size()); }

ObstacleController* LevelObjectsSpawner::GetObstacle(int index) { return obstacles.At(index); }

MovableController* LevelObjectsSpawner::CarOfEntry(int index) { return cars.OfEntry(index); }

ObstacleController* LevelObjectsSpawner::ObstacleOfEntry(int index) { return obstacles.OfEntry(index); }

// ---- placing, pop-in and pop-out ----

void LevelObjectsSpawner::SpawnCars(bool scaled) {
  Place(cars, &Tarnwick::Level::MovableObjects, scaled, [](const Tarnwick::MovableObjectData& record) {
    return Take<MovableController>(record.MovableObject(), LevelPoolHandler::GetMovablePool(record.MovableObject()), "car");
  });
  // Each car in its colour by its place in the level's list, whichever pooled car stands there.
  const ColorPack& palette = CarPalette();
  for (size_t i = 0; i < cars.byEntry.size(); ++i)
    if (MovableController* car = cars.byEntry[i].Get()) car->PaintBody(palette, i);
}

void LevelObjectsSpawner::SpawnObstacles(bool scaled) {
  Place(obstacles, &Tarnwick::Level::Obstacles, scaled, [](const Tarnwick::ObstacleData& record) {
    return Take<ObstacleController>(record.Obstacle(), LevelPoolHandler::GetObstaclePool(record.Obstacle()), "obstacle");
  });
}

// The cars' pop-in ends once every car stands (a replay goes on from there); the obstacles' as
// the last begins.
engine::Routine LevelObjectsSpawner::SpawnBounceCars() {
  SpawnCars(false);
  const int n = static_cast<int>(cars.listed.size());
  co_await PopInAll(cars);
  co_await engine::WaitSeconds(Settling(n));
}

engine::Routine LevelObjectsSpawner::SpawnBounceObstacles() {
  SpawnObstacles(false);
  co_await PopInAll(obstacles);
}

engine::Routine LevelObjectsSpawner::HideBounceCars() { co_await PopOutAll(cars, [] {}); }

engine::Routine LevelObjectsSpawner::HideBounceObstacles() {
  // Returning every obstacle would take the newer level's away too; the ones hidden here have
  // gone back one by one, and PopOutAll runs this only when no newer level was placed.
  co_await PopOutAll(obstacles, [] { LevelPoolHandler::ReturnObstaclesToPool(); });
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
