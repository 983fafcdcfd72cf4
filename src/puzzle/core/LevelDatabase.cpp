/*
 * Holds the catalogues and levels and looks them up by index or key. An index out of range or an
 * unknown key gives null instead of an error.
 */
#include "src/puzzle/core/LevelDatabase.h"

#include <stdexcept>
#include <utility>

namespace Tarnwick {

namespace {
// Gives the address of the slot, not of the object, so one template serves both shared and unique
// pointers. The slot is valid only until the vector grows.
template <class T>
const T* At(const std::vector<T>& items, int index) {
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return nullptr;
  return &items[static_cast<size_t>(index)];
}

// Linear search; with equal keys the first entry wins.
template <class Kind>
std::shared_ptr<const Kind> ByKey(const std::vector<std::shared_ptr<const Kind>>& kinds, std::string_view key) {
  for (const auto& kind : kinds)
    if (kind->Key() == key) return kind;
  return nullptr;
}
}  // namespace

LevelDatabase::LevelDatabase(std::vector<std::shared_ptr<const ::MovableObject>> movableObjects,
                             std::vector<std::shared_ptr<const ::Obstacle>> obstacles)
    : movableObjects_(std::move(movableObjects)), obstacles_(std::move(obstacles)) {}

// Refusing null keeps a null from GetLevel meaning a bad index only. Levels live on the heap, so
// their addresses survive later additions.
void LevelDatabase::AddLevel(std::unique_ptr<Level> level) {
  if (!level) throw std::invalid_argument("LevelDatabase::AddLevel: no level");
  levels_.push_back(std::move(level));
}

const Level* LevelDatabase::GetLevel(int index) const {
  const auto* slot = At(levels_, index);
  return slot ? slot->get() : nullptr;
}

const ::Obstacle* LevelDatabase::GetObstacle(int index) const {
  const auto* slot = At(obstacles_, index);
  return slot ? slot->get() : nullptr;
}

const ::MovableObject* LevelDatabase::GetMovableObject(int index) const {
  const auto* slot = At(movableObjects_, index);
  return slot ? slot->get() : nullptr;
}

std::shared_ptr<const ::MovableObject> LevelDatabase::FindMovableObject(std::string_view key) const {
  return ByKey(movableObjects_, key);
}

std::shared_ptr<const ::Obstacle> LevelDatabase::FindObstacle(std::string_view key) const {
  return ByKey(obstacles_, key);
}

}  // namespace Tarnwick
