// The hint's search on shipped levels from points in the middle of play: the next swipe it gives
// always starts a shortest plan from the lot as it stands, it says when the moves left cannot
// clear the lot, and when it gives up early it says no more than that a car can leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "content/PuzzleScene.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/LotInPlay.h"
#include "src/puzzle/core/Placement.h"
#include "src/puzzle/flow/GameController.h"

using namespace Tarnwick;

namespace {

constexpr size_t kStates = 2'000'000;

// `count` random swipes that move a car and hit no granny, from the level's start.
std::vector<SolverMove> RandomSwipes(const LotModel& model, int count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<SolverMove> swipes;
  LotModel::State state = model.Start();
  for (int tries = 0; static_cast<int>(swipes.size()) < count && tries < 100 * count; ++tries) {
    const SolverMove m{static_cast<int>(random() % static_cast<uint32_t>(model.CarCount())), static_cast<SolverDirection>(random() % 4)};
    if (state[static_cast<size_t>(m.car)] == LotModel::kGone || !model.AlongAxis(m.car, m.direction)) continue;
    const LotModel::Outcome o = model.Apply(state, m);
    if (!o.legal || o.hitsGranny) continue;
    swipes.push_back(m);
    state = o.next;
  }
  return swipes;
}

int CarsLeft(const LotModel::State& state) {
  int n = 0;
  for (uint8_t v : state) n += v != LotModel::kGone;
  return n;
}

// The same search cut into slices of a few states gives the answer of the search run at once.
NextSwipe InSlices(const LotModel& model, const LotModel::State& state, int movesLeft) {
  NextSwipeSearch search(model, state, movesLeft, kStates);
  int slices = 0;
  while (!search.Advance(64)) ++slices;
  EXPECT_EQ(search.Answer().kind, NextSwipeSearch::Find(model, state, movesLeft, kStates).kind);
  return search.Answer();
}

}  // namespace

// Levels of every kind: open, one and three partway swipes, a boss under a budget, the largest lot.
TEST(NextSwipe, FollowingTheHintsClearsTheLotInTheFewestSwipesFromAnyPoint) {
  const auto levels = content::PuzzleLevels();
  for (int levelId : {9, 18, 46, 20, 53}) {
    const Level& level = *levels->GetLevel(levelId);
    for (int played : {0, 4, 15}) {
      for (uint32_t seed : {1u, 2u}) {
        const std::string where = "level " + std::to_string(levelId) + " after " + std::to_string(played) + " swipes (seed " + std::to_string(seed) + ")";
        const LotModel base(level);
        LotInPlay lot = LotAfterSwipes(level, RandomSwipes(base, played, seed));
        const SolveResult plan = SolveState(lot.model, lot.state);
        if (!plan.solved) {
          // The random swipes walked into a dead end: the hint must say so, not guess.
          EXPECT_EQ(NextSwipeSearch::Find(lot.model, lot.state, 0, kStates).kind, NextSwipe::Kind::DeadEnd) << where;
          continue;
        }
        ASSERT_TRUE(plan.exact) << where;
        int followed = 0;
        for (LotModel::State state = lot.state; CarsLeft(state) > 0; ++followed) {
          const NextSwipe hint = followed == 0 ? InSlices(lot.model, state, 0) : NextSwipeSearch::Find(lot.model, state, 0, kStates);
          ASSERT_EQ(hint.kind, NextSwipe::Kind::Swipe) << where << ", hint " << followed;
          ASSERT_TRUE(hint.shortest) << where << ", hint " << followed;
          ASSERT_EQ(hint.fewest, plan.minMoves - followed) << where << ", hint " << followed;
          const LotModel::Outcome o = lot.model.Apply(state, hint.move);
          ASSERT_TRUE(o.legal && !o.hitsGranny) << where << ", hint " << followed;
          state = o.next;
        }
        EXPECT_EQ(followed, plan.minMoves) << where;
      }
    }
  }
}

// The swipe that spends the last move loses even if it clears the lot: with the fewest swipes
// left there is no way out, with one more there is.
TEST(NextSwipe, ABudgetLevelDrivenIntoADeadEndGetsTheNoWayOutAnswer) {
  const auto levels = content::PuzzleLevels();
  // The first boss where a wrong swipe can be made from the start.
  int tried = 0;
  for (int levelId = 0; levelId < levels->LevelsCount(); ++levelId) {
    const int budget = GameController::MoveBudget(levelId);
    if (budget <= 0) continue;
    const LotModel model(*levels->GetLevel(levelId));
    // Waste moves on wrong swipes (after which the lot needs as many swipes as before) until
    // the moves left no longer reach.
    LotModel::State state = model.Start();
    int movesLeft = budget;
    bool dead = false;
    for (;;) {
      const SolveResult plan = SolveState(model, state);
      ASSERT_TRUE(plan.solved && plan.exact);
      const NextSwipe hint = InSlices(model, state, movesLeft);
      dead = movesLeft <= plan.minMoves;
      // One more than needed still clears it: the last swipe empties the lot with a move to spare.
      const std::string where = "level " + std::to_string(levelId) + ", " + std::to_string(movesLeft) + " moves left, " +
                                std::to_string(plan.minMoves) + " needed";
      if (dead) {
        EXPECT_EQ(hint.kind, NextSwipe::Kind::DeadEnd) << where;
        break;
      }
      EXPECT_EQ(hint.kind, NextSwipe::Kind::Swipe) << where;
      EXPECT_EQ(hint.fewest, plan.minMoves) << where;
      bool wasted = false;
      for (int car = 0; car < model.CarCount() && !wasted; ++car)
        for (SolverDirection d : {SolverDirection::Left, SolverDirection::Right, SolverDirection::Up, SolverDirection::Down}) {
          if (state[static_cast<size_t>(car)] == LotModel::kGone || !model.AlongAxis(car, d)) continue;
          const LotModel::Outcome o = model.Apply(state, {car, d});
          if (!o.legal || o.hitsGranny) continue;
          const SolveResult after = SolveState(model, o.next);
          if (!after.solved || after.minMoves < plan.minMoves) continue;
          state = o.next, --movesLeft, wasted = true;
          break;
        }
      if (!wasted) break;
    }
    if (dead) {
      ++tried;
      // The same lot without a limit still has its way out.
      EXPECT_EQ(NextSwipeSearch::Find(model, state, 0, kStates).kind, NextSwipe::Kind::Swipe);
      break;
    }
  }
  EXPECT_EQ(tried, 1) << "no boss level could be driven into a dead end";
}

TEST(NextSwipe, ASearchCutShortOnlyOffersACarThatLeavesNow) {
  const auto levels = content::PuzzleLevels();
  const Level& level = *levels->GetLevel(53);
  const LotModel model(level);
  const NextSwipe hint = NextSwipeSearch::Find(model, model.Start(), 0, 50);
  ASSERT_EQ(hint.kind, NextSwipe::Kind::Swipe);
  EXPECT_FALSE(hint.shortest);
  const LotModel::Outcome o = model.Apply(model.Start(), hint.move);
  EXPECT_TRUE(o.leaves && !o.hitsGranny);
}

TEST(NextSwipe, TheLotInPlayIsReadFromTheCellsTheCarsCover) {
  const auto levels = content::PuzzleLevels();
  const Level& level = *levels->GetLevel(18);
  const LotModel model(level);
  LotInPlay lot = LotAfterSwipes(level, RandomSwipes(model, 6, 3));
  // The dump's way of saying it: the cells of every car on the lot, gone cars inactive.
  nlohmann::json cars = nlohmann::json::array();
  for (size_t i = 0; i < lot.state.size(); ++i) {
    const auto& record = level.MovableObjects()[i];
    nlohmann::json cells = nlohmann::json::array();
    if (lot.state[i] != LotModel::kGone) {
      const bool crosswise = model.AlongAxis(static_cast<int>(i), SolverDirection::Right);
      const int start = model.Start()[i];
      const GridCell shift = crosswise ? GridCell{lot.state[i] - start, 0} : GridCell{0, lot.state[i] - start};
      for (GridCell c : CoveredCells(record.MovableObject().Size(), record.Position(), record.Angle()))
        cells.push_back({c.x + shift.x, c.y + shift.y});
    }
    cars.push_back({{"active", lot.state[i] != LotModel::kGone}, {"stage", "none"}, {"cells", cells}});
  }
  nlohmann::json obstacles = nlohmann::json::array();
  for (int i = 0; i < level.ObstaclesCount(); ++i) obstacles.push_back({{"cells", nlohmann::json::array()}});
  nlohmann::json puzzle = {{"cars", cars}, {"obstacles", obstacles}};
  EXPECT_EQ(LotFromDump(level, puzzle).state, lot.state);

  // A car on its way out counts as gone; a car off its lane or a list of the wrong length is named.
  const size_t present = static_cast<size_t>(std::find_if(lot.state.begin(), lot.state.end(), [](uint8_t v) { return v != LotModel::kGone; }) - lot.state.begin());
  nlohmann::json leaving = puzzle;
  leaving["cars"][present]["stage"] = "WAITING";
  EXPECT_EQ(LotFromDump(level, leaving).state[present], LotModel::kGone);
  nlohmann::json offLane = puzzle;
  for (auto& c : offLane["cars"][present]["cells"]) c = {c[0].get<int>() + (model.AlongAxis(static_cast<int>(present), SolverDirection::Right) ? 0 : 1), c[1].get<int>() + (model.AlongAxis(static_cast<int>(present), SolverDirection::Right) ? 1 : 0)};
  try {
    LotFromDump(level, offLane);
    ADD_FAILURE() << "a car off its lane was accepted";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("car " + std::to_string(present)), std::string::npos) << e.what();
  }
  nlohmann::json shortList = puzzle;
  shortList["cars"].erase(0);
  EXPECT_THROW(LotFromDump(level, shortList), std::invalid_argument);
}

// A granny on her round blocks the cell she stands on now: the hint never sends a car into her,
// whichever way it would have sent it with her at home.
TEST(NextSwipe, AWalkingGrannyBlocksWhereSheStandsNow) {
  const nlohmann::json walk = {{"tag", "granny"}, {"movement", nlohmann::json::array({{{"duration", 1}}})}};
  std::vector<std::shared_ptr<const ::MovableObject>> cars = {
      std::make_shared<const ::MovableObject>("car_1x2", 0, FieldElement("", 0, 0, {1, 2}))};
  std::vector<std::shared_ptr<const ::Obstacle>> obstacles = {
      std::make_shared<const ::Obstacle>("granny", 0, FieldElement("", 0, 0, {1, 1}), walk)};
  const LevelDatabase db(std::move(cars), std::move(obstacles));
  // A car in column 0 that leaves up or down; the granny's home is in column 1, out of its way.
  const auto level = ReadLevel({{"size", {2, 5}},
                                {"movableObjects", {{{"kind", "car_1x2"}, {"position", {0, 2}}, {"angle", 0}}}},
                                {"obstacles", {{{"kind", "granny"}, {"position", {1, 0}}, {"angle", 0}}}}},
                               "walk", db);
  const nlohmann::json car = {{"active", true}, {"stage", "none"}, {"cells", {{0, 2}, {0, 3}}}};
  auto hintWithGrannyAt = [&](GridCell at) {
    const LotInPlay lot = LotFromDump(*level, {{"cars", {car}}, {"obstacles", {{{"cells", {{at.x, at.y}}}}}}});
    return NextSwipeSearch::Find(lot.model, lot.state, 0, kStates);
  };
  const NextSwipe home = hintWithGrannyAt({1, 0});
  ASSERT_EQ(home.kind, NextSwipe::Kind::Swipe);
  const bool up = home.move.direction == SolverDirection::Up;
  // She walks into the edge cell that way.
  const NextSwipe away = hintWithGrannyAt({0, up ? 0 : 4});
  ASSERT_EQ(away.kind, NextSwipe::Kind::Swipe);
  EXPECT_EQ(away.move.direction, up ? SolverDirection::Down : SolverDirection::Up);
  EXPECT_EQ(away.fewest, 1);
}
