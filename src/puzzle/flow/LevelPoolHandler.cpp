/*
 * Makes an object pool for each obstacle and car kind in the level database and finds it again by
 * kind. The init functions walk the catalogue and store the handle from AddPool under the kind's
 * address, so a lookup must pass the database's own kind object, not a copy. The maps are
 * class-wide and hold handles only; the delete functions are what destroys the pools behind them.
 */
#include "src/puzzle/flow/LevelPoolHandler.h"

#include <string>

#include "engine/Log.h"
#include "engine/Reset.h"
#include "src/puzzle/flow/GameController.h"

std::map<const Obstacle*, Tarnwick::Pool> LevelPoolHandler::obstaclePools;
std::map<const MovableObject*, Tarnwick::Pool> LevelPoolHandler::movablePools;

namespace {

const engine::ResetHook kResetHook{LevelPoolHandler::ResetClassState};

Tarnwick::Pool AddPool(const std::string& name, const engine::Template* objectTemplate) {
  if (!objectTemplate) {
    engine::Log::Error("Pool " + name + " has no template in the selected skin; its kind cannot be placed");
    // The empty handle fails the callers' `if (pool)`, so the kind gets no map entry and a later
    // lookup returns an empty handle too.
    return {};
  }
  Tarnwick::PoolSettings settings;
  settings.name = name;
  settings.objectTemplate = *objectTemplate;
  settings.size = LevelPoolHandler::kInitialPoolSize;
  settings.autoExtend = true;
  return Tarnwick::PoolManager::AddPool(settings);
}

// Searches with find because operator[] would insert an empty handle for an unknown kind, which
// the delete and return loops would then visit.
template <class Map>
Tarnwick::Pool Find(const Map& pools, const typename Map::key_type kind) {
  auto it = pools.find(kind);
  return it == pools.end() ? Tarnwick::Pool{} : it->second;
}

}  // namespace

void LevelPoolHandler::ResetClassState() {
  obstaclePools.clear();
  movablePools.clear();
}

void LevelPoolHandler::InitPools() {
  obstaclePools.clear();
  movablePools.clear();
  InitObstaclePools();
  InitMovablePools();
}

void LevelPoolHandler::InitObstaclePools() {
  const Tarnwick::LevelDatabase* database = GameController::LevelDatabase();
  if (!database) return;
  for (int i = 0; i < database->ObstaclesCount(); ++i) {
    const Obstacle* kind = database->GetObstacle(i);
    Tarnwick::Pool pool = AddPool("Obstacle_" + std::to_string(i), kind->Template());
    if (pool) obstaclePools[kind] = pool;
  }
}

void LevelPoolHandler::InitMovablePools() {
  const Tarnwick::LevelDatabase* database = GameController::LevelDatabase();
  if (!database) return;
  for (int i = 0; i < database->MovableObjectsCount(); ++i) {
    const MovableObject* kind = database->GetMovableObject(i);
    const GridCell size = kind->Size();
    Tarnwick::Pool pool = AddPool("Movable_" + std::to_string(size.x) + "x" + std::to_string(size.y), kind->Template());
    if (pool) movablePools[kind] = pool;
  }
}

// Clearing the map keeps lookups from handing out destroyed pools. InitObstaclePools does not
// clear it, so a rebuild runs this first.
void LevelPoolHandler::DeleteObstaclePools() {
  for (auto& [kind, pool] : obstaclePools) Tarnwick::PoolManager::DestroyPool(pool);
  obstaclePools.clear();
}

void LevelPoolHandler::DeleteMovablesPools() {
  for (auto& [kind, pool] : movablePools) Tarnwick::PoolManager::DestroyPool(pool);
  movablePools.clear();
}

Tarnwick::Pool LevelPoolHandler::GetObstaclePool(const Obstacle& kind) { return Find(obstaclePools, &kind); }

Tarnwick::Pool LevelPoolHandler::GetMovablePool(const MovableObject& kind) { return Find(movablePools, &kind); }

// Takes back every obstacle, whichever level placed it; the map entries stay, ready for the next
// spawn.
void LevelPoolHandler::ReturnObstaclesToPool() {
  for (auto& [kind, pool] : obstaclePools) Tarnwick::PoolManager::ReturnAllObjects(pool, false);
}

void LevelPoolHandler::ReturnMovablesToPool() {
  for (auto& [kind, pool] : movablePools) Tarnwick::PoolManager::ReturnAllObjects(pool, false);
}
