// Every car of the lot in play swiped the way it faces at once: the free ones drive out, the
// others run into their neighbours and bump back. Shared by the benchmarks that time and count
// such frames, headless and rendered.
#pragma once
#include "engine/Engine.h"
#include "engine/Math.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/play/MovableController.h"

namespace bench {

// A swipe that sends the car the way it faces.
inline engine::Vec2 ForwardSwipe(const MovableController& car) {
  switch (car.Data() ? ((car.Data()->Angle() % 360) + 360) % 360 : 0) {
    case 90: return {-100, 0};
    case 180: return {0, 100};
    case 270: return {100, 0};
    default: return {0, -100};
  }
}

// No car moving or on its way out.
inline bool DriveSettled() {
  for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i)
    if (MovableController* car = LevelObjectsSpawner::GetCar(i); car && (car->IsMoving() || car->IsFinishing()))
      return false;
  return true;
}

// Lays `level` out anew and, one frame later, swipes every car.
inline void StartDrive(int level) {
  GameController::StartLevel(level, false);
  engine::Engine::Get().Frame(1.f / 60.f);
  for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i)
    if (MovableController* car = LevelObjectsSpawner::GetCar(i)) car->TryMove(ForwardSwipe(*car));
}

}  // namespace bench
