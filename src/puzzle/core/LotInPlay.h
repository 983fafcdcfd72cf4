// The lot in the middle of play, as the hint and the level tool read it: which cells every car
// and walker covers now, from the puzzle's section of the state dump (the game builds the same
// section from its live cars, so both read one thing).
//
// A car counts as gone once it is off the lot or on its way out (`finishing` or a drive-out
// stage): nothing it does later can block another car for good. A walker blocks the cells of its
// home placement and the cells it stands on now.
#pragma once
#include <nlohmann/json.hpp>

#include "src/puzzle/core/LevelSolver.h"

namespace Tarnwick {

struct LotInPlay {
  LotModel model;
  LotModel::State state;
};

// Throws std::invalid_argument naming the entry when the section does not fit the level.
LotInPlay LotFromDump(const Level& level, const nlohmann::json& puzzle);

// The lot after the given swipes from the level's start; throws std::invalid_argument naming the
// first swipe that is not a legal move (no such car, a car already gone, off its axis, no room).
LotInPlay LotAfterSwipes(const Level& level, const std::vector<SolverMove>& swipes);

// The hint as the dump shows it: {"car": I, "dir": "left"}, {"deadEnd": true}, or null.
nlohmann::json NextSwipeJson(const NextSwipe& answer);

}  // namespace Tarnwick
