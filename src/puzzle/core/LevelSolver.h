// Searching a level for the fewest swipes that clear the lot.
//
// The model is the lot as the cars see it: a swiped car slides along its own axis (grid y for
// angles 0 and 180, grid x for 90 and 270) until it touches a car or an obstacle, where it stops
// on the cells just before it, or until it crosses the lot's edge, where it leaves and is gone.
// A swipe that cannot move the car at all is never worth making and is not generated.
//
// Obstacles:
// - An obstacle kind tagged "granny" (catalogue field "tag") must never be touched: a swipe whose
//   slide would end against one loses the level, so the search never makes it.
// - A patrolling obstacle (catalogue field "movement" with steps) blocks its cells at all times.
//   That is the conservative reading: the player can always wait until it stands in the lot,
//   so every sequence found is playable; shorter sequences that time a drive through its cells
//   while it is away are not looked for.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "src/puzzle/core/LevelDatabase.h"

namespace Tarnwick {

class LotSearch;

// World directions of a swipe: right +x, left -x, up +z (towards row 0), down -z.
enum class SolverDirection : uint8_t { Right = 0, Left = 1, Up = 2, Down = 3 };

const char* SolverDirectionName(SolverDirection direction);
std::optional<SolverDirection> ParseSolverDirection(std::string_view name);

struct SolverMove {
  int car = 0;  // index in the level's car list (the spawner's order)
  SolverDirection direction = SolverDirection::Right;
  bool operator==(const SolverMove&) const = default;
};

// What the lower bound's searches of locked groups found, for the searches that share it: a lot
// with the same obstacles and a group of cars standing as one seen before gets the answer again
// without a search. The searches of one level (a solve; the measures' many) or of near-identical
// lots (a generator's) share one. Not for use by two threads at once.
class BoundCache {
 public:
  size_t Size() const { return answers_.size(); }

 private:
  friend class LotModel;
  // A number for the lot's size and fixed cells, the same for equal ones.
  uint32_t GridId(int width, int height, const std::vector<int16_t>& fixed);
  std::unordered_map<std::string, uint32_t> grids_;
  std::unordered_map<std::string, int> answers_;  // by grid and the group's cars, as they stand
  uint32_t gridsMade_ = 0;
};

struct SolveOptions {
  // Moves the player is held to before choosing freely (a tutorial's steps).
  std::vector<SolverMove> opening;
  // States each search may store. A quicker search (cars that can leave, leave at once) runs
  // first and its answer caps the exact search, which then only has to show nothing is shorter;
  // when the exact search reaches this limit first, the quicker answer stands as an upper bound.
  size_t maxStates = 2'000'000;
  // Shared between searches; null: the solve keeps one of its own.
  std::shared_ptr<BoundCache> boundCache;
  // When set, the searches stop here as they stop at maxStates (and say so in outOfTime).
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

struct SolveResult {
  bool solved = false;
  // True when minMoves is proven the fewest (found by the exact search, or the quicker search's
  // answer with the exact search showing nothing shorter); false when it is only an upper bound
  // (the moves still clear the lot).
  bool exact = false;
  int minMoves = 0;
  // When not exact, also when unsolved because the searches grew too large: no sequence is
  // shorter than this (the lowest cost still waiting in the exact search when it stopped).
  // Equal to minMoves when exact.
  int lowerBound = 0;
  std::vector<SolverMove> moves;  // the opening first, then the rest
  size_t states = 0;              // lot states stored by both searches
  size_t exactStates = 0;         // of those, by the exact search
  bool limitReached = false;      // the exact search stopped at maxStates, or at the deadline
  bool outOfTime = false;         // a search stopped at the deadline
  std::string problem;            // why there is no answer (unsolvable, bad opening, unsupported)
};

// The lot reduced to what the search needs. Built once per level; cheap to query.
class LotModel {
 public:
  // Throws std::invalid_argument with a message naming the entry when the level cannot be
  // modelled (an angle that is not a right angle, a placement outside the lot, an overlap).
  explicit LotModel(const Level& level);

  int Width() const { return width_; }
  int Height() const { return height_; }
  int CarCount() const { return static_cast<int>(cars_.size()); }

  // Positions of the cars along their axes; kGone for a car that has left.
  using State = std::vector<uint8_t>;
  static constexpr uint8_t kGone = 0xFF;
  const State& Start() const { return start_; }
  // Every car has left (or is on its way out): the level is won, with nothing left to search.
  static bool Cleared(const State& state) {
    return std::all_of(state.begin(), state.end(), [](uint8_t at) { return at == kGone; });
  }

  struct Outcome {
    bool legal = false;   // the car exists, the direction is along its axis and it moves
    bool leaves = false;  // it crosses the lot's edge
    bool hitsGranny = false;
    State next;
  };
  // What one swipe does in `state`.
  Outcome Apply(const State& state, SolverMove move) const;

  // The directions along the car's axis: Right/Left for a crosswise car, Up/Down otherwise.
  bool AlongAxis(int car, SolverDirection direction) const;

  // A lower bound on the swipes that clear the lot from `state`: one per car still in it, plus, for
  // every group of cars that exit-only play leaves locked and that holds only itself, the partway
  // swipes the group needs on its own (at least one).
  int MovesBound(const State& state) const;
  // The same with the searches' cache and deadline (past it, a group counts one swipe).
  int MovesBound(const State& state, const SolveOptions& searches) const;
  // The cars that can drive straight out of the lot in `state`.
  std::vector<int> FreeCars(const State& state) const;

  // The lot in the middle of play, from the cells each car covers now (nothing for a car that has
  // left or is on its way out). Throws std::invalid_argument naming the car when the count is
  // wrong or a car stands off its lane, or two cars share a cell.
  State StateOf(const std::vector<std::optional<std::vector<GridCell>>>& carCells) const;
  // Blocks cells for good besides the level's obstacles, as a walker does where it stands now
  // (`granny`: a car must not touch them). Cells outside the lot are ignored.
  void BlockCells(const std::vector<GridCell>& cells, bool granny);

 private:
  friend class LotSearch;
  struct Car {
    bool crosswise = false;  // drives along grid x
    int length = 0;          // cells along its axis
    int crossFirst = 0;      // first row (crosswise) or column (lengthwise) it covers
    int crossCount = 0;
  };
  struct BoundScratch {
    std::vector<int16_t> occupancy, groupOccupancy;
    std::vector<int> locked, slot, index, low, component, stack;
    std::vector<bool> sink;  // per component: it holds no car outside itself
    std::vector<std::vector<int>> holders;
    std::vector<std::pair<int, size_t>> calls;
    BoundCache* cache = nullptr;  // GroupPartway's answers
    uint32_t gridId = 0;          // this lot's in the cache
    std::optional<std::chrono::steady_clock::time_point> deadline;  // the search's
    std::string groupKey;
    std::vector<uint8_t> groupStates, groupHere, groupNext;  // GroupPartway's states, a byte a car
    std::vector<uint32_t> groupTable;
    std::vector<std::pair<size_t, uint8_t>> groupLeft;
    std::vector<uint32_t> groupMeets, groupMeetsAt;  // per car of the group: itself and the cars whose lanes meet its own
    std::vector<uint8_t> groupQueued;
    std::vector<size_t> groupWork;
  };
  int MovesBound(const State& state, BoundScratch& scratch) const;
  // Points the scratch at `cache` for this lot.
  void UseCache(BoundScratch& scratch, BoundCache& cache) const;
  // Tarjan's strongly connected components of `edges` into scratch.component, and which of them
  // hold no car outside themselves into scratch.sink; returns the number of components.
  static int Components(const std::vector<std::vector<int>>& edges, BoundScratch& scratch);
  // The fewest swipes that move a car of `group` without taking it out, in a lot that holds only
  // the group (as it stands in `state`) and the obstacles, where a slide may stop on any cell.
  int GroupPartway(const State& state, const std::vector<int>& group, BoundScratch& scratch) const;
  bool CanLeave(const State& state, const std::vector<int16_t>& occupancy, int car) const;
  // The same for the car standing at `from` along its axis.
  bool Leaves(int car, int from, const std::vector<int16_t>& occupancy) const;
  void Clear(const State& state, std::vector<int16_t>& occupancy, int car) const;
  int CellIndex(int x, int y) const { return y * width_ + x; }
  void Occupancy(const State& state, std::vector<int16_t>& occupancy) const;
  // Slides car `car` one way (+1 or -1 along its axis) on the given occupancy.
  Outcome Slide(const State& state, const std::vector<int16_t>& occupancy, int car, int step) const;

  int width_ = 0, height_ = 0;
  std::vector<Car> cars_;
  std::vector<int16_t> fixed_;  // per cell: kFree, kObstacle or kGranny
  State start_;
  std::vector<std::vector<bool>> lanesMeet_;  // whether two cars' lanes share a cell
};

// The fewest swipes that clear the level, and one such sequence.
SolveResult SolveLevel(const Level& level, const SolveOptions& options = {});
// The same from a lot in play (the opening is not used).
SolveResult SolveState(const LotModel& model, const LotModel::State& state, const SolveOptions& options = {});

// The next swipe to make from a lot in play.
struct NextSwipe {
  enum class Kind {
    Swipe,    // `move` starts a shortest plan (`shortest`), or only lets a car leave now (not shortest)
    DeadEnd,  // no plan clears the lot within the moves left (or at all, without a limit)
    None,     // the search gave up and no car can leave now: nothing true to say
  };
  Kind kind = Kind::None;
  SolverMove move;
  bool shortest = false;
  int fewest = 0;  // swipes of the plan from here when shortest
};

// The search behind a hint, run a slice at a time so that it never holds up a frame: the quicker
// search, then the exact one capped by it, as SolveLevel. Past `maxStates` it settles for a swipe
// that takes a car out at once.
class NextSwipeSearch {
 public:
  // `movesLeft`: swipes the player still has, the last one losing; 0 for no limit.
  NextSwipeSearch(const LotModel& model, LotModel::State state, int movesLeft, size_t maxStates);
  ~NextSwipeSearch();
  NextSwipeSearch(const NextSwipeSearch&) = delete;
  NextSwipeSearch& operator=(const NextSwipeSearch&) = delete;

  // Searches at most `expansions` more lot states; true once the answer is known.
  bool Advance(size_t expansions);
  bool Done() const { return done_; }
  // Stops where it is and settles for a car that can leave now.
  void GiveUp();
  const NextSwipe& Answer() const { return answer_; }
  // The answer at once, however long it takes (tools and tests).
  static NextSwipe Find(const LotModel& model, const LotModel::State& state, int movesLeft, size_t maxStates);

 private:
  void Settle(const std::vector<SolverMove>* plan, bool proven);

  BoundCache cache_;  // shared by both searches
  const LotModel& model_;
  LotModel::State state_;
  int ceiling_;
  size_t maxStates_;
  std::unique_ptr<LotSearch> quick_, exact_;
  std::vector<SolverMove> quickPlan_, plan_;
  bool quickFound_ = false;
  bool done_ = false;
  NextSwipe answer_;
};

// Whether an obstacle kind ends the level when hit, and whether it patrols.
bool IsGranny(const ::Obstacle& kind);
bool Patrols(const ::Obstacle& kind);

}  // namespace Tarnwick
