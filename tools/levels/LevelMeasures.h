// How hard a level is, in numbers a designer can compare along the level list.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/puzzle/core/LevelSolver.h"

namespace levels_tool {

struct MeasureOptions {
  size_t maxStates = 2'000'000;  // per exact search; the measures below run several
  int randomRuns = 24;           // games of random exit-seeking play
  uint32_t seed = 1;
  bool firstSwipes = true;       // measure what each first swipe costs (one search per swipe)
};

// The locks of a lot, by kind. Exit-only play at the start leaves some cars behind. Those of them
// that hold only each other (every car one waits for, directly or through others, waits for it in
// turn) make a group that only a partway swipe opens: one lock for the group, a truck wall when a
// truck in it stands across another car's lane, otherwise a ring. Every other car left is a lock
// of its own, held up by such a group, and counts by the first of: the first thing in one of its
// open ways out is a truck turned across its lane; an obstacle closes one way out, so it must
// leave the other way; held on both sides by locked cars (a chain). Stoppers and cars moved
// partway twice are counted beside them.
struct LockMotifs {
  int ring = 0;          // self-holding groups of cars
  int truckWall = 0;     // self-holding groups walled by a truck, and cars held by a truck across their lane
  int obstacleTurn = 0;  // an obstacle closes one way out: the car must leave the other way
  int chain = 0;         // held on both sides by cars that are themselves locked
  int stoppers = 0;      // free cars the depth's rounds kept back: a partway swipe needs them standing
  int twice = 0;         // cars the shortest plan found moves partway twice or more
  LockMotifs& operator+=(const LockMotifs& o) {
    ring += o.ring, truckWall += o.truckWall, obstacleTurn += o.obstacleTurn, chain += o.chain;
    stoppers += o.stoppers, twice += o.twice;
    return *this;
  }
};

struct LevelMeasures {
  bool solved = false;
  bool exact = false;       // the fewest swipes and the depth are proven
  bool firstSwipesExact = true;  // so are the costs of the first swipes
  std::string problem;      // why the level has no measures
  int fewest = 0;           // fewest swipes that clear the lot
  int cars = 0;
  int partway = 0;          // fewest minus cars: swipes that move a car without taking it out
  // Rounds of play along the shortest plans: a round takes out every car that can leave and
  // whose leaving keeps the fewest swipes (the others are stoppers still needed); a round in
  // which none can makes one partway swipe, the one (of those that keep the fewest) after which
  // the rest takes the fewest rounds. An open lot has depth 1.
  int depth = 0;
  bool depthExact = true;   // false: an upper bound (a search was cut short)
  int freeAtStart = 0;      // cars that can drive straight out at the start
  // Random exit-seeking play (pick any car that can move; take it out if it can leave, otherwise
  // swipe it either way it can go): the share of its swipes that take no car out.
  double idleShare = 0;
  // First swipes: every swipe that moves a car at the start. A wrong one costs extra swipes over
  // the fewest; a dead end leaves a lot that cannot be cleared any more (or hits a granny).
  int firstSwipes = 0;
  int wrongFirst = 0;
  int deadEnds = 0;
  double meanWrongCost = 0;  // extra swipes of a wrong first swipe that is not a dead end
  int worstWrongCost = 0;
  LockMotifs motifs;
};

LevelMeasures MeasureLevel(const Tarnwick::Level& level, const MeasureOptions& options = {});

// The depth alone (see LevelMeasures), from a solved start, every search run with `searches`
// (its opening aside; its cache may be shared with searches of lots like it); -1 when a search
// fails or the deadline passes.
int LevelDepth(const Tarnwick::Level& level, const Tarnwick::SolveOptions& searches);

}  // namespace levels_tool
