#include "LevelMeasures.h"

#include "src/puzzle/core/Placement.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

namespace levels_tool {

using Tarnwick::LotModel;
using Tarnwick::SolveLevel;
using Tarnwick::SolveOptions;
using Tarnwick::SolveResult;
using Tarnwick::SolverDirection;
using Tarnwick::SolverMove;

namespace {

constexpr SolverDirection kDirections[] = {SolverDirection::Right, SolverDirection::Left, SolverDirection::Up, SolverDirection::Down};

bool Empty(const LotModel::State& s) {
  for (uint8_t v : s)
    if (v != LotModel::kGone) return false;
  return true;
}

// The depth (see LevelMeasures.h): rounds of play along the shortest plans. A round takes out
// every car that can leave and whose leaving keeps the lot clearable in the fewest swipes (a car
// held back is a stopper some partway swipe still needs); a round in which none can makes one
// partway swipe, and of all those that keep the fewest the one whose remaining lot takes the
// fewest rounds counts, so the depth does not hang on which shortest plan a search found.
class DepthSearch {
 public:
  // Every search runs with `searches` (its opening aside).
  DepthSearch(const Tarnwick::Level& level, const LotModel& model, const SolveOptions& searches)
      : level_(level), model_(model), searches_(searches) {}

  // -1 when a search fails (the lot cannot be cleared, or a search grew too large), or when the
  // searches' deadline passed.
  int Depth() {
    std::vector<SolverMove> played;
    const int fewest = Fewest(played);
    const int depth = fewest < 0 ? -1 : From(model_.Start(), played, fewest);
    return outOfTime_ ? -1 : depth;
  }
  // False when a search was cut short at its limit (a swipe it could not price counts as dearer),
  // or partway swipes were left untried because the depth search ran out of its own budget: the
  // depth is then an upper bound.
  bool Exact() const { return exact_ && !cutShort_; }
  // Free cars some round kept back, because their leaving would have cost a swipe.
  int Stoppers() const { return static_cast<int>(stoppers_.size()); }

 private:
  // Fewest swipes that clear the lot after `played`; -1 when none.
  int Fewest(const std::vector<SolverMove>& played) {
    SolveOptions options = searches_;
    options.opening = played;
    const SolveResult r = SolveLevel(level_, options);
    ++solves_;
    outOfTime_ = outOfTime_ || r.outOfTime;
    if (!r.solved) {
      if (r.limitReached) cutShort_ = true;
      return -1;
    }
    exact_ = exact_ && r.exact;
    return r.minMoves - static_cast<int>(played.size());
  }

  int From(const LotModel::State& state, std::vector<SolverMove>& played, int fewest) {
    if (Empty(state)) return 0;
    if (outOfTime_) return -1;
    const std::string key(state.begin(), state.end());
    if (auto it = memo_.find(key); it != memo_.end()) return it->second;
    int rounds = -1;
    // The exits of this round, in car order; one whose leaving would cost a swipe stays.
    std::vector<SolverMove> exits;
    for (int car : model_.FreeCars(state)) {
      for (SolverDirection d : kDirections) {
        if (!model_.AlongAxis(car, d)) continue;
        const LotModel::Outcome o = model_.Apply(state, {car, d});
        if (!o.leaves || o.hitsGranny) continue;
        played.push_back({car, d});
        if (Fewest(played) == fewest - 1) exits.push_back({car, d});
        else stoppers_.insert(car);
        played.pop_back();
        break;
      }
    }
    // Together they might cost what none costs alone: then the last ones wait a round.
    while (!exits.empty()) {
      const size_t mark = played.size();
      played.insert(played.end(), exits.begin(), exits.end());
      const int left = Fewest(played);
      if (left == fewest - static_cast<int>(exits.size())) {
        LotModel::State next = state;
        for (const SolverMove& m : exits) next = model_.Apply(next, m).next;
        const int rest = From(next, played, left);
        played.resize(mark);
        rounds = rest < 0 ? -1 : 1 + rest;
        memo_[key] = rounds;
        return rounds;
      }
      played.resize(mark);
      exits.pop_back();
    }
    // No car can leave: the partway swipe that keeps the fewest and leaves the fewest rounds.
    for (int car = 0; car < model_.CarCount(); ++car) {
      if (state[static_cast<size_t>(car)] == LotModel::kGone) continue;
      for (SolverDirection d : kDirections) {
        if (!model_.AlongAxis(car, d)) continue;
        const LotModel::Outcome o = model_.Apply(state, {car, d});
        if (!o.legal || o.leaves || o.hitsGranny) continue;
        played.push_back({car, d});
        if (Fewest(played) == fewest - 1) {
          const int rest = From(o.next, played, fewest - 1);
          if (rest >= 0 && (rounds < 0 || 1 + rest < rounds)) rounds = 1 + rest;
        }
        played.pop_back();
        // Past the budget the first swipe found stands, and the depth is only an upper bound.
        if (rounds >= 0 && solves_ > kSolveBudget) {
          exact_ = false;
          memo_[key] = rounds;
          return rounds;
        }
      }
    }
    memo_[key] = rounds;
    return rounds;
  }

  static constexpr int kSolveBudget = 4000;
  const Tarnwick::Level& level_;
  const LotModel& model_;
  SolveOptions searches_;
  bool exact_ = true;
  bool cutShort_ = false;
  bool outOfTime_ = false;
  int solves_ = 0;
  std::unordered_map<std::string, int> memo_;  // rounds from a lot, by its state
  std::set<int> stoppers_;
};

// The locks of the lot at the start (see LockMotifs), after exit-only play.
LockMotifs Motifs(const Tarnwick::Level& level, const LotModel& model) {
  LockMotifs m;
  // Exit-only play.
  LotModel::State state = model.Start();
  for (bool changed = true; changed;) {
    changed = false;
    for (int car : model.FreeCars(state))
      for (SolverDirection d : kDirections) {
        if (!model.AlongAxis(car, d)) continue;
        const LotModel::Outcome o = model.Apply(state, {car, d});
        if (o.leaves && !o.hitsGranny) {
          state = o.next;
          changed = true;
          break;
        }
      }
  }
  const int w = level.Size().x, h = level.Size().y;
  constexpr int kFree = -1, kBlocked = -2;
  std::vector<int> grid(static_cast<size_t>(w * h), kFree);
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const Tarnwick::ObstacleData& o = level.GetObstacle(i);
    for (GridCell c : Tarnwick::CoveredCells(o.Obstacle().Size(), o.Position(), o.Angle())) grid[static_cast<size_t>(c.y * w + c.x)] = kBlocked;
  }
  const auto& cars = level.MovableObjects();
  auto crosswise = [&](int car) { return Tarnwick::CanonicalAngle(cars[static_cast<size_t>(car)].Angle()) % 180 != 0; };
  std::vector<int> locked;
  for (int i = 0; i < model.CarCount(); ++i) {
    if (state[static_cast<size_t>(i)] == LotModel::kGone) continue;
    locked.push_back(i);
    const auto& c = cars[static_cast<size_t>(i)];
    for (GridCell cell : Tarnwick::CoveredCells(c.MovableObject().Size(), c.Position(), c.Angle())) grid[static_cast<size_t>(cell.y * w + cell.x)] = i;
  }
  // Each side of a car's lane: closed for good when an obstacle stands anywhere in it; otherwise
  // every car in it holds the car, and the first of them is what it meets.
  std::vector<std::vector<int>> holders(cars.size());
  std::vector<std::vector<int>> firsts(cars.size());
  std::vector<int> closedSides(cars.size(), 0);
  for (int i : locked) {
    const auto& c = cars[static_cast<size_t>(i)];
    const std::vector<GridCell> cells = Tarnwick::CoveredCells(c.MovableObject().Size(), c.Position(), c.Angle());
    for (int step : {-1, 1}) {
      std::vector<int> inLane;
      bool closed = false;
      for (int reach = 1;; ++reach) {
        bool outside = false;
        for (GridCell cell : cells) {
          const GridCell at{cell.x + (crosswise(i) ? step * reach : 0), cell.y + (crosswise(i) ? 0 : step * reach)};
          if (at.x < 0 || at.y < 0 || at.x >= w || at.y >= h) {
            outside = true;
            continue;
          }
          const int v = grid[static_cast<size_t>(at.y * w + at.x)];
          if (v == kBlocked) closed = true;
          else if (v >= 0 && v != i && std::find(inLane.begin(), inLane.end(), v) == inLane.end()) inLane.push_back(v);
        }
        if (outside) break;
      }
      if (closed) {
        ++closedSides[static_cast<size_t>(i)];
      } else if (!inLane.empty()) {
        firsts[static_cast<size_t>(i)].push_back(inLane.front());
        holders[static_cast<size_t>(i)].insert(holders[static_cast<size_t>(i)].end(), inLane.begin(), inLane.end());
      }
    }
  }
  // Which cars each car waits for, directly or through others.
  std::map<int, std::set<int>> reach;
  for (int i : locked) {
    std::set<int>& seen = reach[i];
    std::vector<int> stack = holders[static_cast<size_t>(i)];
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      if (!seen.insert(at).second) continue;
      for (int next : holders[static_cast<size_t>(at)]) stack.push_back(next);
    }
  }
  // A car belongs to a self-holding group when every car it waits for waits for it in turn: the
  // group holds only itself, and only a partway swipe of one of its cars opens it.
  auto selfHolding = [&](int i) {
    for (int j : reach[i])
      if (!reach[j].count(i)) return false;
    return reach[i].count(i) > 0;
  };
  auto isTruck = [&](int car) { return cars[static_cast<size_t>(car)].MovableObject().Size().x > 1; };
  // A truck across the lane of `car`: the first thing it meets on an open side is a truck turned
  // the other way.
  auto truckAcross = [&](int car) {
    const auto& by = firsts[static_cast<size_t>(car)];
    return std::any_of(by.begin(), by.end(), [&](int t) { return isTruck(t) && crosswise(t) != crosswise(car); });
  };
  std::set<int> counted;
  for (int i : locked) {
    if (selfHolding(i)) {
      // One lock for the whole group, found at its first car.
      if (counted.count(i)) continue;
      bool walled = false;
      for (int j : reach[i]) {
        counted.insert(j);
        walled = walled || truckAcross(j);
      }
      ++(walled ? m.truckWall : m.ring);
    } else if (truckAcross(i)) {
      ++m.truckWall;
    } else if (closedSides[static_cast<size_t>(i)] > 0) {
      ++m.obstacleTurn;
    } else {
      ++m.chain;
    }
  }
  return m;
}

}  // namespace

int LevelDepth(const Tarnwick::Level& level, const SolveOptions& searches) {
  try {
    LotModel model(level);
    SolveOptions shared = searches;
    if (!shared.boundCache) shared.boundCache = std::make_shared<Tarnwick::BoundCache>();
    return DepthSearch(level, model, shared).Depth();
  } catch (const std::invalid_argument&) {
    return -1;
  }
}

LevelMeasures MeasureLevel(const Tarnwick::Level& level, const MeasureOptions& options) {
  LevelMeasures m;
  SolveOptions solveOptions;
  solveOptions.maxStates = options.maxStates;
  solveOptions.boundCache = std::make_shared<Tarnwick::BoundCache>();
  const SolveResult best = SolveLevel(level, solveOptions);
  if (!best.solved) {
    m.problem = best.problem;
    return m;
  }
  const LotModel model(level);
  m.solved = true;
  m.exact = best.exact;
  m.fewest = best.minMoves;
  m.cars = model.CarCount();
  m.partway = m.fewest - m.cars;
  m.freeAtStart = static_cast<int>(model.FreeCars(model.Start()).size());
  DepthSearch depth(level, model, solveOptions);
  m.depth = depth.Depth();
  m.depthExact = depth.Exact();
  m.motifs = Motifs(level, model);
  m.motifs.stoppers = depth.Stoppers();
  {
    std::map<int, int> swipes;
    for (const SolverMove& move : best.moves) ++swipes[move.car];
    for (const auto& [car, n] : swipes) m.motifs.twice += n >= 3;
  }
  if (m.depth < 0) {
    m.solved = false;
    m.problem = "a search for the depth grew larger than " + std::to_string(options.maxStates) + " states (see --max-states)";
    return m;
  }

  // Random exit-seeking play, with a cap on swipes so a lot that random play rarely clears ends.
  std::mt19937 rng(options.seed);
  long swipes = 0, exits = 0;
  const long cap = 40L * m.cars + 200;
  for (int run = 0; run < options.randomRuns; ++run) {
    LotModel::State state = model.Start();
    for (long made = 0; made < cap && !Empty(state); ++made) {
      // Every car that can move, with the swipes it can make.
      std::vector<std::vector<LotModel::Outcome>> choices;
      for (int car = 0; car < m.cars; ++car) {
        if (state[static_cast<size_t>(car)] == LotModel::kGone) continue;
        std::vector<LotModel::Outcome> outs;
        for (SolverDirection d : kDirections) {
          if (!model.AlongAxis(car, d)) continue;
          LotModel::Outcome o = model.Apply(state, {car, d});
          if (o.legal && !o.hitsGranny) outs.push_back(std::move(o));
        }
        if (!outs.empty()) choices.push_back(std::move(outs));
      }
      if (choices.empty()) break;
      auto& outs = choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
      size_t pickIt = std::uniform_int_distribution<size_t>(0, outs.size() - 1)(rng);
      for (size_t k = 0; k < outs.size(); ++k)
        if (outs[k].leaves) pickIt = k;
      ++swipes;
      if (outs[pickIt].leaves) ++exits;
      state = std::move(outs[pickIt].next);
    }
  }
  m.idleShare = swipes > 0 ? static_cast<double>(swipes - exits) / static_cast<double>(swipes) : 0;

  if (options.firstSwipes) {
    long extraSum = 0;
    int priced = 0;
    for (int car = 0; car < m.cars; ++car)
      for (SolverDirection d : kDirections) {
        if (!model.AlongAxis(car, d)) continue;
        // A swipe into a granny right beside the car moves it not a cell, but still loses.
        const LotModel::Outcome o = model.Apply(model.Start(), {car, d});
        if (!o.legal && !o.hitsGranny) continue;
        ++m.firstSwipes;
        if (o.hitsGranny) {
          ++m.wrongFirst, ++m.deadEnds;
          continue;
        }
        SolveOptions after = solveOptions;
        after.opening = {{car, d}};
        const SolveResult r = SolveLevel(level, after);
        if (!r.solved) {
          if (r.limitReached) {
            m.firstSwipesExact = false;
          } else {
            ++m.wrongFirst, ++m.deadEnds;
          }
          continue;
        }
        m.firstSwipesExact = m.firstSwipesExact && r.exact;
        const int extra = r.minMoves - m.fewest;
        if (extra > 0) {
          ++m.wrongFirst, ++priced;
          extraSum += extra;
          m.worstWrongCost = std::max(m.worstWrongCost, extra);
        }
      }
    m.meanWrongCost = priced > 0 ? static_cast<double>(extraSum) / priced : 0;
  }
  return m;
}

}  // namespace levels_tool
