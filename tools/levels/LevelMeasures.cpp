#include "LevelMeasures.h"

#include <random>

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

// The depth, or -1 when a search fails. `exact` is cleared when a search was not proven.
int Depth(const Tarnwick::Level& level, const LotModel& model, size_t maxStates, bool& exact) {
  LotModel::State state = model.Start();
  std::vector<SolverMove> played;
  int rounds = 0;
  while (!Empty(state)) {
    ++rounds;
    const std::vector<int> free = model.FreeCars(state);
    if (!free.empty()) {
      for (int car : free)
        for (SolverDirection d : kDirections) {
          if (!model.AlongAxis(car, d)) continue;
          LotModel::Outcome o = model.Apply(state, {car, d});
          if (o.leaves && !o.hitsGranny) {
            state = std::move(o.next);
            played.push_back({car, d});
            break;
          }
        }
      continue;
    }
    SolveOptions options;
    options.opening = played;
    options.maxStates = maxStates;
    const SolveResult r = SolveLevel(level, options);
    if (!r.solved) return -1;
    exact = exact && r.exact;
    const SolverMove next = r.moves[played.size()];
    state = model.Apply(state, next).next;
    played.push_back(next);
  }
  return rounds;
}

}  // namespace

int LevelDepth(const Tarnwick::Level& level, size_t maxStates) {
  try {
    LotModel model(level);
    bool exact = true;
    return Depth(level, model, maxStates, exact);
  } catch (const std::invalid_argument&) {
    return -1;
  }
}

LevelMeasures MeasureLevel(const Tarnwick::Level& level, const MeasureOptions& options) {
  LevelMeasures m;
  SolveOptions solveOptions;
  solveOptions.maxStates = options.maxStates;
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
  m.depth = Depth(level, model, options.maxStates, m.exact);
  if (m.depth < 0) {
    m.solved = false;
    m.problem = "a search for the depth grew too large";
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
