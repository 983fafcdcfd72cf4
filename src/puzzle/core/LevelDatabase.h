// All puzzle levels with the catalogues of car and obstacle kinds they are built from.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "src/puzzle/core/Level.h"

namespace Tarnwick {

class LevelDatabase {
 public:
  LevelDatabase() = default;
  // Catalogue order matters: one pool is made per entry, in order.
  LevelDatabase(std::vector<std::shared_ptr<const ::MovableObject>> movableObjects,
                std::vector<std::shared_ptr<const ::Obstacle>> obstacles);
  LevelDatabase(const LevelDatabase&) = delete;
  LevelDatabase& operator=(const LevelDatabase&) = delete;

  void AddLevel(std::unique_ptr<Level> level);

  int LevelsCount() const { return static_cast<int>(levels_.size()); }
  int ObstaclesCount() const { return static_cast<int>(obstacles_.size()); }
  int MovableObjectsCount() const { return static_cast<int>(movableObjects_.size()); }
  // Null when index is negative or not below the count.
  const Level* GetLevel(int index) const;
  const ::Obstacle* GetObstacle(int index) const;
  const ::MovableObject* GetMovableObject(int index) const;

  // The kind with this key, shared so that placed records can keep it; null when unknown.
  std::shared_ptr<const ::MovableObject> FindMovableObject(std::string_view key) const;
  std::shared_ptr<const ::Obstacle> FindObstacle(std::string_view key) const;

  // Pictures for drawing levels on an authoring grid; the game never reads them.
  std::string placeholderTexture, greenTexture, redTexture, itemBackgroundTexture;

 private:
  std::vector<std::shared_ptr<const ::MovableObject>> movableObjects_;
  std::vector<std::shared_ptr<const ::Obstacle>> obstacles_;
  std::vector<std::unique_ptr<Level>> levels_;
};

}  // namespace Tarnwick
