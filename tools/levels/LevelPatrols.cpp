#include "LevelPatrols.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/Placement.h"
#include "src/puzzle/play/ObstacleController.h"

namespace levels_tool {

namespace {

// How far the walker must reach into a cell to be walking in it, in cells: touching its border
// is not walking in it.
constexpr float kReach = 0.01f;
// Sampling step along a walk, in cells; fine enough that no cell is stepped over.
constexpr float kStep = 0.05f;

using Tarnwick::CellText;
using Tarnwick::ObstacleData;
using Tarnwick::PlacementLabel;

// The walker's stops in lot cells (x along columns, y along rows) relative to its rest pose:
// the rest pose first, then every step's target, as the patrol visits them in a loop.
std::vector<Vec2> Stops(const ObstacleData& o) {
  const nlohmann::json& extra = o.Obstacle().extra();
  auto moving = extra.find("isMoving");
  auto movement = extra.find("movement");
  if (moving == extra.end() || !moving->is_boolean() || !moving->get<bool>() || movement == extra.end()) return {};
  std::vector<ObstacleController::MovementData> steps;
  std::string error;
  if (!ObstacleController::ParseMovementData(*movement, steps, error) || steps.empty()) return {};
  // The walker's local position is in the obstacle's turned frame; the lot's rows run against z.
  const Quat turn = Quat::Euler(0, static_cast<float>(o.Angle()), 0);
  std::vector<Vec2> stops = {{0, 0}};
  for (const auto& step : steps) {
    const Vec3 world = turn.Rotate(step.Position());
    stops.push_back({world.x, -world.z});
  }
  return stops;
}

}  // namespace

std::vector<GridCell> PatrolCells(const Tarnwick::Level& level, int index) {
  const ObstacleData& o = level.GetObstacle(index);
  const std::vector<Vec2> stops = Stops(o);
  if (stops.empty()) return {};
  const std::vector<GridCell> own = Tarnwick::CoveredCells(o.Obstacle().Size(), o.Position(), o.Angle());
  std::set<std::pair<int, int>> swept;  // (row, column)
  auto sweep = [&](Vec2 shift) {
    for (GridCell c : own) {
      const float x0 = static_cast<float>(c.x) + shift.x, y0 = static_cast<float>(c.y) + shift.y;
      for (int x = static_cast<int>(std::floor(x0 + kReach)); x < static_cast<int>(std::ceil(x0 + 1 - kReach)); ++x)
        for (int y = static_cast<int>(std::floor(y0 + kReach)); y < static_cast<int>(std::ceil(y0 + 1 - kReach)); ++y)
          swept.insert({y, x});
    }
  };
  for (size_t i = 0; i < stops.size(); ++i) {
    // After the last step the round starts again with the first one (stop 1), not the rest pose.
    const Vec2 from = stops[i], to = stops[i + 1 < stops.size() ? i + 1 : 1];
    const int samples = static_cast<int>(std::ceil((to - from).Length() / kStep)) + 1;
    for (int s = 0; s <= samples; ++s) sweep(from + (to - from) * (static_cast<float>(s) / static_cast<float>(samples)));
  }
  for (GridCell c : own) swept.erase({c.y, c.x});
  const GridCell lot = level.Size();
  std::vector<GridCell> cells;
  for (auto [y, x] : swept)
    if (x >= 0 && y >= 0 && x < lot.x && y < lot.y) cells.push_back({x, y});
  return cells;
}

std::vector<std::string> PatrolProblems(const Tarnwick::Level& level) {
  // Who stands on each cell when the level starts.
  std::map<std::pair<int, int>, std::string> owners;
  const auto& cars = level.MovableObjects();
  for (size_t i = 0; i < cars.size(); ++i)
    for (GridCell c : Tarnwick::CoveredCells(cars[i].MovableObject().Size(), cars[i].Position(), cars[i].Angle()))
      owners[{c.x, c.y}] = PlacementLabel("movableObjects", i, cars[i].MovableObject(), cars[i].Position(), cars[i].Angle());
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const ObstacleData& o = level.GetObstacle(i);
    for (GridCell c : Tarnwick::CoveredCells(o.Obstacle().Size(), o.Position(), o.Angle()))
      owners[{c.x, c.y}] = PlacementLabel("obstacles", static_cast<size_t>(i), o.Obstacle(), o.Position(), o.Angle());
  }
  std::vector<std::string> problems;
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const ObstacleData& o = level.GetObstacle(i);
    for (GridCell c : PatrolCells(level, i)) {
      auto owner = owners.find({c.x, c.y});
      if (owner == owners.end()) continue;
      problems.push_back(PlacementLabel("obstacles", static_cast<size_t>(i), o.Obstacle(), o.Position(), o.Angle()) +
                         ": its patrol walks through cell " + CellText(c) + " of " + owner->second);
    }
  }
  return problems;
}

}  // namespace levels_tool
