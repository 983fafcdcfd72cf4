// A puzzle level: the lot size and the cars and obstacles placed on it, in spawn order.
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "src/common/Types.h"
#include "src/puzzle/core/MovableObject.h"
#include "src/puzzle/core/Obstacle.h"

namespace Tarnwick {

// One placed obstacle. The kind is shared with the catalogue, so a record stays whole even if
// the catalogue that resolved it goes first.
class ObstacleData {
 public:
  ObstacleData(std::shared_ptr<const ::Obstacle> element, GridCell position, int angle)
      : element_(std::move(element)), position_(position), angle_(angle) {}

  const ::Obstacle& Obstacle() const { return *element_; }
  GridCell Position() const { return position_; }
  int Angle() const { return angle_; }

 private:
  std::shared_ptr<const ::Obstacle> element_;
  GridCell position_;
  int angle_ = 0;
};

// One placed car.
class MovableObjectData {
 public:
  MovableObjectData(std::shared_ptr<const ::MovableObject> element, GridCell position, int angle)
      : element_(std::move(element)), position_(position), angle_(angle) {}

  const ::MovableObject& MovableObject() const { return *element_; }
  GridCell Position() const { return position_; }
  int Angle() const { return angle_; }

 private:
  std::shared_ptr<const ::MovableObject> element_;
  GridCell position_;
  int angle_ = 0;
};

// Levels are handed around by address (the tutorial of a level is found by it), so they are
// neither copied nor moved once made.
class Level {
 public:
  Level() = default;
  Level(GridCell size, std::vector<ObstacleData> obstacles, std::vector<MovableObjectData> movableObjects,
        std::string name = {})
      : size_(size), obstacles_(std::move(obstacles)), movableObjects_(std::move(movableObjects)), name_(std::move(name)) {}
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  GridCell Size() const { return size_; }
  const std::vector<MovableObjectData>& MovableObjects() const { return movableObjects_; }
  const std::vector<ObstacleData>& Obstacles() const { return obstacles_; }
  int ObstaclesCount() const { return static_cast<int>(obstacles_.size()); }
  // index must lie in 0..ObstaclesCount()-1.
  const ObstacleData& GetObstacle(int index) const { return obstacles_[static_cast<size_t>(index)]; }
  // The designer's optional title; empty when the file has none.
  const std::string& Name() const { return name_; }

 private:
  GridCell size_{15, 15};
  std::vector<ObstacleData> obstacles_;
  std::vector<MovableObjectData> movableObjects_;
  std::string name_;
};

}  // namespace Tarnwick
