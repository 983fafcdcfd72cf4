// One object pool per catalogue kind of the level database, built from the templates of the
// selected skins: obstacle kinds are pooled as "Obstacle_<catalogue index>", car kinds by their
// footprint as "Movable_<x>x<y>" (so two car kinds of one footprint share a pool). A skin change
// destroys and rebuilds the pools of its kinds under the same names.
#pragma once
#include <map>

#include "kit/Pool.h"
#include "src/puzzle/core/MovableObject.h"
#include "src/puzzle/core/Obstacle.h"

class LevelPoolHandler {
 public:
  static constexpr int kInitialPoolSize = 5;

  static void InitPools();
  static void InitObstaclePools();
  static void InitMovablePools();
  static void DeleteObstaclePools();
  static void DeleteMovablesPools();

  // The pool of a kind; an empty handle for a kind that has none (no template in the skin).
  static Tarnwick::Pool GetObstaclePool(const Obstacle& kind);
  static Tarnwick::Pool GetMovablePool(const MovableObject& kind);

  // Every object of the kind's pools back in its pool (deactivated where it stands).
  static void ReturnObstaclesToPool();
  static void ReturnMovablesToPool();

  static const std::map<const Obstacle*, Tarnwick::Pool>& ObstaclePools() { return obstaclePools; }
  static const std::map<const MovableObject*, Tarnwick::Pool>& MovablePools() { return movablePools; }

  static void ResetClassState();

 private:
  static std::map<const Obstacle*, Tarnwick::Pool> obstaclePools;
  static std::map<const MovableObject*, Tarnwick::Pool> movablePools;
};
