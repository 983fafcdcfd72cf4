/*
 * Builds a lot in the middle of play, as a model paired with its state, from either the dump's
 * puzzle section or a list of swipes, and turns a hint into JSON. Both builders start from the
 * level's own model: one blocks the walkers' present cells and reads where the cars stand, the
 * other replays the swipes one after another. Input that does not fit throws with the entry's
 * name, numbered from 0 in the dump and from 1 for swipes.
 */
#include "src/puzzle/core/LotInPlay.h"

#include <stdexcept>
#include <string>

namespace Tarnwick {

namespace {

std::vector<GridCell> CellsOf(const nlohmann::json& entry, const std::string& where) {
  const auto it = entry.find("cells");
  if (it == entry.end() || !it->is_array()) throw std::invalid_argument(where + ": no list of cells");
  std::vector<GridCell> cells;
  for (const auto& c : *it) {
    if (!c.is_array() || c.size() != 2 || !c[0].is_number_integer() || !c[1].is_number_integer())
      throw std::invalid_argument(where + ": a cell is not [x, y]");
    cells.push_back({c[0].get<int32_t>(), c[1].get<int32_t>()});
  }
  return cells;
}

// A missing key or a value that is not a boolean reads as false, so a car with "active": 1 is
// taken as gone.
bool Flag(const nlohmann::json& entry, const char* key) {
  const auto it = entry.find(key);
  return it != entry.end() && it->is_boolean() && it->get<bool>();
}

// Whether the car has started its drive out of the lot.
bool Leaving(const nlohmann::json& car) {
  if (Flag(car, "finishing")) return true;
  const auto it = car.find("stage");
  // Any string but "none" means the car is leaving; a missing or non-string stage does not.
  return it != car.end() && it->is_string() && it->get<std::string>() != "none";
}

const nlohmann::json& List(const nlohmann::json& puzzle, const char* key) {
  const auto it = puzzle.find(key);
  if (it == puzzle.end() || !it->is_array()) throw std::invalid_argument(std::string("puzzle: no list \"") + key + "\"");
  return *it;
}

}  // namespace

LotInPlay LotFromDump(const Level& level, const nlohmann::json& puzzle) {
  if (!puzzle.is_object()) throw std::invalid_argument("puzzle: not an object");
  LotModel model(level);
  const nlohmann::json& cars = List(puzzle, "cars");
  std::vector<std::optional<std::vector<GridCell>>> carCells;
  for (size_t i = 0; i < cars.size(); ++i) {
    const std::string where = "cars[" + std::to_string(i) + "]";
    if (!cars[i].is_object()) throw std::invalid_argument(where + ": not an object");
    // A car that is gone gets an empty entry rather than none, so that index i still means car i
    // of the level; its "cells" are not read.
    if (Flag(cars[i], "active") && !Leaving(cars[i])) carCells.emplace_back(CellsOf(cars[i], where));
    else carCells.emplace_back();
  }
  const nlohmann::json& obstacles = List(puzzle, "obstacles");
  // Obstacles are matched to the level by index alone, so the counts must agree before the loop
  // below indexes the list.
  if (obstacles.size() != static_cast<size_t>(level.ObstaclesCount()))
    throw std::invalid_argument("puzzle: " + std::to_string(obstacles.size()) + " obstacles, the level has " +
                                std::to_string(level.ObstaclesCount()));
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const ::Obstacle& kind = level.GetObstacle(i).Obstacle();
    if (!Patrols(kind)) continue;
    model.BlockCells(CellsOf(obstacles[static_cast<size_t>(i)], "obstacles[" + std::to_string(i) + "]"), IsGranny(kind));
  }
  LotModel::State state = model.StateOf(carCells);
  return {std::move(model), std::move(state)};
}

LotInPlay LotAfterSwipes(const Level& level, const std::vector<SolverMove>& swipes) {
  LotModel model(level);
  LotModel::State state = model.Start();
  for (size_t i = 0; i < swipes.size(); ++i) {
    const SolverMove& m = swipes[i];
    const std::string where = "swipe " + std::to_string(i + 1) + " (car " + std::to_string(m.car) + " " + SolverDirectionName(m.direction) + ")";
    // Must come before the state is indexed with m.car.
    if (m.car < 0 || m.car >= model.CarCount()) throw std::invalid_argument(where + ": the level has no such car");
    if (state[static_cast<size_t>(m.car)] == LotModel::kGone) throw std::invalid_argument(where + ": the car has left");
    const LotModel::Outcome o = model.Apply(state, m);
    if (!o.legal) throw std::invalid_argument(where + ": the car cannot move that way");
    if (o.hitsGranny) throw std::invalid_argument(where + ": the car runs into a granny");
    state = o.next;
  }
  return {std::move(model), std::move(state)};
}

nlohmann::json NextSwipeJson(const NextSwipe& answer) {
  switch (answer.kind) {
    // `shortest` and `fewest` are not written, so a reader cannot tell a shortest plan's first
    // swipe from one that only lets a car leave.
    case NextSwipe::Kind::Swipe: return {{"car", answer.move.car}, {"dir", SolverDirectionName(answer.move.direction)}};
    case NextSwipe::Kind::DeadEnd: return {{"deadEnd", true}};
    case NextSwipe::Kind::None: break;
  }
  return nullptr;
}

}  // namespace Tarnwick
