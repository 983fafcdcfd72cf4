// What the headless runner reads of the puzzle: the "puzzle" section of the state dump, and where
// on the screen a car of the level stands.
//
// puzzle: {actualLevel, currentLevel, coins, startStage, winStage, inputEnabled, movesAmount,
//          levelSize: [W, H], cars: [...], obstacles: [...], plus the keys added below}
// Each car and obstacle: {index (its entry in the level's list), kind, cell: [x, y] (the anchor
// cell it stands on now), angle, cells: [[x, y], ...] (the cells it covers now), position:
// [x, y, z], yaw, active, moving, finishing, interactable} and, for cars, the car's own state
// keys. A car that has left the lot stays in the list with active false.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "src/common/Types.h"

namespace PuzzleProbe {

// Null while no puzzle scene runs.
nlohmann::json Dump();
// The lot as it stands, the "cars" and "obstacles" of the section alone (empty lists without a level).
nlohmann::json Lot();
// Adds the "puzzle" section to the state dump; later calls change nothing.
void Register();
// Further keys of the section from other parts of the puzzle (the tutorial, the panels, the
// store); a key that returns null is left out, except "hint", which is always there (null while
// no hint shows).
void AddKey(const std::string& name, std::function<nlohmann::json()> value);

// The screen position of the car placed from entry `index` of the level's car list; nothing
// when that car is not on the lot (never placed, or already gone) or not in front of the camera.
std::optional<Vec2> CarScreenPoint(int index);

}  // namespace PuzzleProbe
