// Composing a level from lock pieces: small lots drawn as text, each proven on its own, set on a
// larger lot where the solver shows they still cost what they cost alone, then cars filled in
// around them that cost a swipe each. The same recipe and seed always give the same level, so a
// level made this way is rebuilt or changed by editing its recipe.
//
// A piece is drawn row by row (row 0 at the far edge): 'o' a cone, a lower-case letter the cells
// of one car (two or three in a line), an upper-case letter the six cells of a truck (two wide,
// three long), '.' a cell that must stay empty (room a car of the piece slides into), ' ' a cell
// the piece leaves to the rest of the lot.
//
// A recipe (JSON):
//   "name", "size": [W, H], "seed"
//   "pieces": names from the piece library, or {"piece": NAME, "at": [X, Y], "turn": 0-3, "mirror": bool}
//             (a piece without "at" goes where the seed puts it; "turn" counts quarter turns clockwise)
//   "cars": the number of cars of the whole level
//   "held": of the cars filled in, how many must be held up at the start (left behind by exit-only
//           play) rather than free
//   "kinds": {"car_1x2": weight, ...}, the car kinds to fill with and how often
//   "obstacles": obstacles placed as given (walkers: their rounds are kept clear of cars)
// The piece library (JSON): {"NAME": {"rows": [...], "wrong": ["CAR", "DIR"]}, ...}; "wrong" names a
// first swipe that must keep costing two swipes or more wherever the piece goes.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "src/puzzle/core/LevelDatabase.h"

namespace levels_tool {

struct ComposeReport {
  int cars = 0;
  int fewest = 0;   // proven
  int partway = 0;  // the pieces' own, which the composed lot keeps
};

// The level document (the level file format): the pieces' cars first, in recipe order, then the cars
// filled in. Throws std::runtime_error naming the recipe entry or piece that could not be read or
// placed, or how far the filling got.
nlohmann::json ComposeLevel(const Tarnwick::LevelDatabase& catalogue, const nlohmann::json& recipe, const nlohmann::json& library,
                            ComposeReport* report = nullptr);

}  // namespace levels_tool
