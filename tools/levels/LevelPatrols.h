// Where the patrolling obstacles of a level walk: the cells their walker sweeps on its round,
// and the rule that a patrol never walks through a cell a car or another obstacle stands on when
// the level starts.
#pragma once
#include <string>
#include <vector>

#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"

namespace levels_tool {

// The lot cells (row 0 at the far edge) the walker of obstacle `index` sweeps on one round of
// its patrol, its own cells excluded, in row-then-column order; empty for an obstacle that
// stands still or whose patrol steps do not parse.
std::vector<GridCell> PatrolCells(const Tarnwick::Level& level, int index);

// One line per cell where a patrol walks over another placement's starting cells, e.g.
// "obstacles[0] (granny_1x1 at (2,7) angle 0): its patrol walks through cell (2,8) of
// movableObjects[2] (car_1x2 at (2,8) angle 270)". Empty when every patrol walks free cells.
std::vector<std::string> PatrolProblems(const Tarnwick::Level& level);

}  // namespace levels_tool
