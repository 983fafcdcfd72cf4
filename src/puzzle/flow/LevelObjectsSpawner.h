// Puts the current level's cars and obstacles on the lot from the pools and takes them away
// again: keeps the lists of what is placed, in spawn order, and plays the pop-in and pop-out
// routines with their sounds. Class-wide; the component makes the lists anew on creation (once
// per visit of the puzzle scene). Callers start the routines on a component of their choice.
//
// A pop-out still running when the next level is spawned (or a level is rebuilt at once) leaves
// the new level's objects alone: it hides only the objects it started with that are not placed
// again, and only empties the lists when nothing was spawned since it began.
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class MovableController;
class ObstacleController;

class LevelObjectsSpawner : public engine::Component {
 public:
  static int MovablesCount();
  static bool IsMovablesEmpty() { return MovablesCount() == 0; }
  // index must lie below MovablesCount().
  static MovableController* GetCar(int index);
  static int ObstaclesCount();
  static ObstacleController* GetObstacle(int index);

  // The car placed from entry `index` of the current level's car list, also once it has left;
  // null when that entry was not placed (or its object is gone with a rebuilt pool).
  static MovableController* CarOfEntry(int index);
  static ObstacleController* ObstacleOfEntry(int index);

  static void SpawnCars(bool scaled);
  static void SpawnObstacles(bool scaled);
  static engine::Routine SpawnBounceCars();
  static engine::Routine SpawnBounceObstacles();
  static engine::Routine HideBounceCars();
  static engine::Routine HideBounceObstacles();

  // Takes a finished car off the list and back to its pool; false when it was not listed.
  static bool RemoveCar(MovableController& movable);
  static void DisableMovables();
  // Only `interactableCar` may be pressed (none, when it is not on the list).
  static void SetInteractables(const MovableController* interactableCar);
  static void ResetInteractables();

  // Seconds between two pops, from the length of the list being animated.
  static float StepFor(int count);
  // Seconds from the first pop-in of `count` elements until the last has grown to full size: a
  // car still growing has a collider too small to meet the road it drives onto, or a car.
  static float PopInSeconds(int count);
  // Sound pitch of the i-th of n pops: from 0.75 upwards, below 1.25.
  static float PopPitch(int i, int n) { return 0.75f + 0.5f * static_cast<float>(i) / static_cast<float>(n); }

  void OnCreate() override;
  const char* TypeName() const override { return "LevelObjectsSpawner"; }

  static void ResetClassState();
};
