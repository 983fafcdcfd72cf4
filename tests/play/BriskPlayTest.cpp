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
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "tests/support/PuzzleSceneFixture.h"
#include "tests/support/SolverSwipe.h"

namespace {

struct Pace {
  int level;
  float secondsBetweenSwipes;
};

class BriskPlay : public puzzle_scene::PuzzleSceneTest, public ::testing::WithParamInterface<Pace> {};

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

  const int gap = std::max(0, static_cast<int>(pace * 60.f + 0.5f) - 3);
  for (size_t i = 0; i < plan.moves.size(); ++i) {
    const Tarnwick::SolverMove& m = plan.moves[i];
    ASSERT_TRUE(puzzle_scene::SwipeMove(m)) << "swipe " << i << ": car " << m.car << " is no longer on the lot ("
                                        << ActiveCars() << " cars left)";
    Run(gap);
  }
  for (int second = 0; second < 20 && !GameController::WinStage(); ++second) RunSeconds(1.f);
  EXPECT_TRUE(GameController::WinStage()) << ActiveCars() << " cars left on the lot, "
                                          << UITouchHandler::movesAmount << " moves left";
  EXPECT_EQ(UITouchHandler::movesAmount, budget - plan.minMoves);
}

INSTANTIATE_TEST_SUITE_P(Bosses, BriskPlay, ::testing::ValuesIn(Paces()), [](const auto& info) {
  return "level" + std::to_string(info.param.level) + "_" + std::to_string(static_cast<int>(info.param.secondsBetweenSwipes * 1000)) + "ms";
});
