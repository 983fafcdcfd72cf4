// The shipped boss levels played as a quick player plays them: the solver's shortest sequence,
// swiped through the pointer one swipe after another at a fixed pace, without waiting for the
// cars to settle. The game has to agree with the solver, so every pace clears the lot within
// the level's move budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "content/PuzzleScene.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/LotInPlay.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "tests/support/PuzzleSceneFixture.h"
#include "tests/support/SolverSwipe.h"

namespace {

struct Pace {
  int level;
  float secondsBetweenSwipes;
};

class BriskPlayer : public puzzle_scene::PuzzleSceneTest {
 protected:
  // Plays `plan` swipe after swipe with `pace` seconds between swipes, then lets the lot settle.
  void PlayBriskly(const std::vector<Tarnwick::SolverMove>& plan, float pace) {
    const int gap = std::max(0, static_cast<int>(pace * 60.f + 0.5f) - 3);
    for (size_t i = 0; i < plan.size(); ++i) {
      const Tarnwick::SolverMove& m = plan[i];
      ASSERT_TRUE(puzzle_scene::SwipeMove(m)) << "swipe " << i << ": car " << m.car << " is no longer on the lot ("
                                          << ActiveCars() << " cars left)";
      Run(gap);
    }
    for (int second = 0; second < 20 && !GameController::WinStage(); ++second) RunSeconds(1.f);
  }
};

class BriskPlay : public BriskPlayer, public ::testing::WithParamInterface<Pace> {};

std::vector<int> BossLevels() {
  std::vector<int> bosses;
  for (int i = 0; i < content::PuzzleLevels()->LevelsCount(); ++i)
    if (GameController::HasMoveBudget(i)) bosses.push_back(i);
  return bosses;
}

std::vector<Pace> Paces() {
  std::vector<Pace> out;
  for (int level : BossLevels())
    for (float s : {0.1f, 0.25f, 0.5f}) out.push_back({level, s});
  return out;
}

}  // namespace

TEST_P(BriskPlay, TheShortestSequenceClearsTheBossWithinItsBudget) {
  const auto [levelId, pace] = GetParam();
  const auto levels = content::PuzzleLevels();
  const Tarnwick::SolveResult plan = Tarnwick::SolveLevel(*levels->GetLevel(levelId));
  ASSERT_TRUE(plan.solved) << plan.problem;
  const int budget = GameController::MoveBudget(levelId);
  ASSERT_LT(plan.minMoves, budget);

  ASSERT_NO_FATAL_FAILURE(PlayShippedLevel(levelId));
  ASSERT_EQ(UITouchHandler::movesAmount, budget);

  ASSERT_NO_FATAL_FAILURE(PlayBriskly(plan.moves, pace));
  EXPECT_TRUE(GameController::WinStage()) << ActiveCars() << " cars left on the lot, "
                                          << UITouchHandler::movesAmount << " moves left";
  EXPECT_EQ(UITouchHandler::movesAmount, budget - plan.minMoves);
}

// Car 0 lies across row 2 at the right edge and leaves to the left; car 1 stands in column 1 below
// that row and, swiped up, stops under the cone at (1, 1), in row 2. Swiped a tenth of a second
// after car 0, car 1 reaches row 2 first: it must not stop in the way of the car already leaving,
// but hold back until it has gone by, and end where the solver puts it.
TEST_F(BriskPlayer, ACarSwipedAcrossTheWayOfALeavingCarLetsItGoBy) {
  const Tarnwick::Level& level =
      AddLevel({9, 6}, {{"car_1x2", {8, 2}, 90}, {"car_1x2", {1, 4}, 0}}, {{"cone_1x1", {1, 1}}});
  Start();
  Play();
  UITouchHandler::SetEnabled(true);
  const std::vector<Tarnwick::SolverMove> swipes = {{0, Tarnwick::SolverDirection::Left}, {1, Tarnwick::SolverDirection::Up}};
  ASSERT_NO_FATAL_FAILURE(PlayBriskly(swipes, 0.1f));
  RunSeconds(3.f);
  const Tarnwick::LotInPlay game = Tarnwick::LotFromDump(level, PuzzleProbe::Lot());
  const Tarnwick::LotInPlay model = Tarnwick::LotAfterSwipes(level, swipes);
  ASSERT_EQ(model.state[0], Tarnwick::LotModel::kGone);
  EXPECT_EQ(game.state, model.state) << "car 0 at " << int(game.state[0]) << ", car 1 at " << int(game.state[1]);
  // And the lot still clears: car 1 down and out.
  ASSERT_TRUE(puzzle_scene::SwipeMove({1, Tarnwick::SolverDirection::Down}));
  RunSeconds(3.f);
  EXPECT_TRUE(GameController::WinStage());
}

// On a lot of 162 cars the pop-in lasts over two seconds. A car swiped as soon as input is back,
// the last to pop in, leaves by the road; swiped while it still grew, its collider met no road
// and it drove on off the lot for good, so that the level could never be won.
TEST_F(BriskPlayer, TheLastCarToPopInLeavesWhenSwipedAsSoonAsInputIsBack) {
  std::vector<puzzle_scene::Placed> cars;
  for (int x = 0; x < 18; ++x)
    for (int y = 0; y < 18; y += 2) cars.push_back({"car_1x2", {x, y}, 0});
  AddLevel({18, 18}, cars);
  Start();
  RunSeconds(4.f);  // the title is in; the player taps
  GameController::StartGame();
  for (int frame = 0; frame < 600 && !UITouchHandler::Enabled(); ++frame) Run(1);
  ASSERT_TRUE(UITouchHandler::Enabled());
  const int last = static_cast<int>(cars.size()) - 1;  // at the bottom of the last column
  ASSERT_TRUE(puzzle_scene::SwipeMove({last, Tarnwick::SolverDirection::Down}));
  RunSeconds(4.f);
  const nlohmann::json car = PuzzleProbe::Dump()["cars"][static_cast<size_t>(last)];
  EXPECT_FALSE(car["active"].get<bool>()) << car.dump();
}

INSTANTIATE_TEST_SUITE_P(Bosses, BriskPlay, ::testing::ValuesIn(Paces()), [](const auto& info) {
  return "level" + std::to_string(info.param.level) + "_" + std::to_string(static_cast<int>(info.param.secondsBetweenSwipes * 1000)) + "ms";
});
