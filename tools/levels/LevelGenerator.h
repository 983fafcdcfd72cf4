// Making new solvable levels for designers to edit: a random lot, then, if asked, reshaped by
// hill climbing towards lots that need cars moved partway and many rounds of play.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/puzzle/core/LevelDatabase.h"

namespace levels_tool {

struct GeneratorOptions {
  GridCell size{6, 8};
  int cars = 8;
  uint32_t seed = 1;
  int obstacles = 0;                        // plain obstacles (neither patrolling nor "granny")
  std::vector<std::string> extraObstacles;  // kinds placed once each, e.g. a "granny"
  std::vector<std::string> carKinds;        // kinds to draw cars from; empty: every car kind
  int attempts = 4000;                      // placements tried before giving up
  // When set, reshaping starts from this level document instead of a random lot; its size and
  // obstacles stay (only plain obstacles move or give way), and `cars`, `obstacles` and
  // `extraObstacles` are not used for the start. `cars` still sets the fewest cars kept. With a
  // partway target, locked rings are laid out in it first as in a new lot, its cars in their way
  // giving way to them.
  nlohmann::json start;

  // Reshaping (cars added, removed, moved and turned; locks planted with cars, trucks and
  // obstacles across a car's way out, and whole locked rings of cars and obstacles) runs when any target below is set. It climbs on a score
  // that weighs partway swipes (the fewest swipes minus the cars) most, then depth (rounds of
  // play), then, with a move target, the fewest swipes themselves. Every lot it keeps is settled
  // by the exact search within searchStates.
  int targetPartway = 0;  // stop climbing on partway swipes here (0: no cap, and no stop on it)
  int targetDepth = 0;    // likewise for the depth
  // The fewest swipes stay below targetMoves (a move budget of targetMoves leaves a margin) and
  // climb towards targetMoves - 1.
  int targetMoves = 0;
  int rounds = 2000;             // reshaping steps tried
  double seconds = 0;            // when above 0, reshaping also stops after this long
  size_t searchStates = 300'000; // exact-search size allowed per candidate
  int maxCars = 0;               // the car count stays within [cars, maxCars]; 0: cars plus half
  int maxObstacles = -1;         // obstacles reshaping may reach; -1: the starting count plus one per 10 cells
};

// What the reshaping reached.
struct GeneratorReport {
  int minMoves = 0;
  int cars = 0;
  int partway = 0;
  int depth = 0;
  int rounds = 0;  // reshaping steps tried
  bool outOfTime = false;  // the reshaping stopped at --seconds
};

// A new level document (the level file format) whose every placement is inside the lot, free of
// overlaps and solvable. Throws std::runtime_error when the lot cannot take that many cars, when
// the starting lot already reaches targetMoves, or when `seconds` runs out before a lot is proven.
nlohmann::json GenerateLevel(const Tarnwick::LevelDatabase& catalogue, const GeneratorOptions& options,
                             GeneratorReport* report = nullptr);

}  // namespace levels_tool
