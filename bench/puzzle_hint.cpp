// The hint's search on the largest shipped lot: from its start and from the middle of play (half
// of a shortest plan swiped, then one swipe that takes no car out), at once and as the game runs it, in slices of
// a few milliseconds a frame (the longest slice is reported).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/LargestLevel.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/LotInPlay.h"
#include "src/puzzle/presentation/HintController.h"

namespace {

const Tarnwick::LevelDatabase& Database() {
  static const std::unique_ptr<Tarnwick::LevelDatabase> db =
      Tarnwick::LoadLevelDatabase(std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "levels.json");
  return *db;
}

const Tarnwick::Level& Largest() { return *Database().GetLevel(bench::LargestLevel(&Database())); }

// range(0): 0 from the start, 1 from the middle of play.
Tarnwick::LotInPlay Lot(int64_t point) {
  const Tarnwick::Level& level = Largest();
  if (point == 0) return Tarnwick::LotAfterSwipes(level, {});
  const Tarnwick::SolveResult plan = Tarnwick::SolveLevel(level);
  std::vector<Tarnwick::SolverMove> swipes(plan.moves.begin(), plan.moves.begin() + static_cast<long>(plan.moves.size() / 2));
  Tarnwick::LotInPlay half = Tarnwick::LotAfterSwipes(level, swipes);
  // A car moved without leaving, when there is one.
  for (int car = 0; car < half.model.CarCount(); ++car)
    for (auto d : {Tarnwick::SolverDirection::Left, Tarnwick::SolverDirection::Right, Tarnwick::SolverDirection::Up, Tarnwick::SolverDirection::Down}) {
      if (half.state[static_cast<size_t>(car)] == Tarnwick::LotModel::kGone || !half.model.AlongAxis(car, d)) continue;
      const auto o = half.model.Apply(half.state, {car, d});
      if (o.legal && !o.leaves && !o.hitsGranny) {
        swipes.push_back({car, d});
        return Tarnwick::LotAfterSwipes(level, swipes);
      }
    }
  return half;
}

void Label(benchmark::State& state, const Tarnwick::LotInPlay& lot, const Tarnwick::NextSwipe& hint) {
  int present = 0;
  for (uint8_t v : lot.state) present += v != Tarnwick::LotModel::kGone;
  state.SetLabel("level " + std::to_string(bench::LargestLevel(&Database())) + (state.range(0) ? ", mid-play" : ", start"));
  state.counters["cars"] = present;
  state.counters["fewest"] = hint.fewest;
  state.counters["shortest"] = hint.shortest;
}

void HintAtOnce(benchmark::State& state) {
  const Tarnwick::LotInPlay lot = Lot(state.range(0));
  Tarnwick::NextSwipe hint;
  for (auto _ : state) {
    hint = Tarnwick::NextSwipeSearch::Find(lot.model, lot.state, 0, Tarnwick::HintController::kMaxStates);
    benchmark::DoNotOptimize(hint);
  }
  Label(state, lot, hint);
}

// As the game's frames run it: slices of 256 states, the longest one timed.
void HintInSlices(benchmark::State& state) {
  const Tarnwick::LotInPlay lot = Lot(state.range(0));
  double longest = 0;
  int slices = 0;
  Tarnwick::NextSwipe hint;
  for (auto _ : state) {
    Tarnwick::NextSwipeSearch search(lot.model, lot.state, 0, Tarnwick::HintController::kMaxStates);
    slices = 0;
    for (bool done = false; !done; ++slices) {
      const auto begin = std::chrono::steady_clock::now();
      done = search.Advance(256);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
    hint = search.Answer();
  }
  Label(state, lot, hint);
  state.counters["slices"] = slices;
  state.counters["longestSliceMs"] = longest;
}

BENCHMARK(HintAtOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(HintInSlices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
