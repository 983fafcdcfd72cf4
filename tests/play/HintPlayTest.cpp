// The hint in the game: a tap pays for it, the pointer and the dump show the next swipe of a
// shortest plan from the lot as the game's cars stand, and swiping only what the hints show
// clears the lot in exactly the fewest swipes the solver gives from there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/BackAction.h"
#include "content/PuzzleInterface.h"
#include "content/PuzzleScene.h"
#include "engine/Input.h"
#include "engine/Prefs.h"
#include "src/puzzle/core/AdvertHandOff.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/LotInPlay.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/HintController.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/presentation/UIController.h"
#include "tests/support/PuzzleSceneFixture.h"
#include "tests/support/SolverSwipe.h"

using Tarnwick::HintController;

namespace {

class HintPlay : public puzzle_scene::PuzzleSceneTest {
 protected:
  void Open(int levelId) {
    levels = content::PuzzleLevels();
    PlayShippedLevel(levelId);
  }

  // The first level with a move budget, or -1.
  static int FirstBoss() {
    for (int i = 0; i < content::PuzzleLevels()->LevelsCount(); ++i)
      if (GameController::HasMoveBudget(i)) return i;
    return -1;
  }

  // Lets the cars settle and the hint's search finish.
  void Settle() {
    for (int i = 0; i < 300 && HintController::DumpState().is_null(); ++i) Run(1);
  }

  std::shared_ptr<const Tarnwick::LevelDatabase> levels;
};

}  // namespace

TEST_F(HintPlay, FollowingTheHintsClearsTheLotInTheFewestSwipesFromMidPlay) {
  const int levelId = 18;
  Open(levelId);
  const Tarnwick::Level& level = *levels->GetLevel(levelId);
  // A few swipes of the player's own first: the first cars that can leave.
  Tarnwick::LotModel model(level);
  std::vector<int> firstFree = model.FreeCars(model.Start());
  ASSERT_GE(firstFree.size(), 2u);
  firstFree.resize(2);
  for (int car : firstFree) {
    for (auto d : {Tarnwick::SolverDirection::Left, Tarnwick::SolverDirection::Right, Tarnwick::SolverDirection::Up, Tarnwick::SolverDirection::Down}) {
      const auto o = model.Apply(model.Start(), {car, d});
      if (o.legal && o.leaves) {
        ASSERT_TRUE(puzzle_scene::SwipeMove({car, d}));
        break;
      }
    }
  }
  RunSeconds(3.f);
  const Tarnwick::LotInPlay lot = Tarnwick::LotFromDump(level, PuzzleProbe::Lot());
  const Tarnwick::SolveResult plan = Tarnwick::SolveState(lot.model, lot.state);
  ASSERT_TRUE(plan.solved && plan.exact);

  const int price = GameController::GameConfigurations().HintPrice();
  GameController::SetCoinsCount(price * (plan.minMoves + 1));
  int followed = 0;
  for (; !GameController::WinStage() && followed <= plan.minMoves; ++followed) {
    const int coins = GameController::CoinsCount();
    HintController::Instance()->HintButton();
    Settle();
    const nlohmann::json hint = HintController::DumpState();
    ASSERT_TRUE(hint.is_object() && hint.contains("car")) << "hint " << followed << ": " << hint;
    EXPECT_EQ(GameController::CoinsCount(), coins - price);
    EXPECT_EQ(PuzzleProbe::Dump()["hint"], hint);
    // The hint is the tool's answer from the same lot.
    const Tarnwick::LotInPlay now = Tarnwick::LotFromDump(level, PuzzleProbe::Lot());
    EXPECT_EQ(hint, Tarnwick::NextSwipeJson(Tarnwick::NextSwipeSearch::Find(now.model, now.state, 0, HintController::kMaxStates)));
    ASSERT_TRUE(TutorialController::TutorialCanvas()->Enabled());
    ASSERT_TRUE(puzzle_scene::SwipeMove({hint["car"].get<int>(), *Tarnwick::ParseSolverDirection(hint["dir"].get<std::string>())}));
    EXPECT_TRUE(HintController::DumpState().is_null()) << "the hint stays after its car was swiped";
    RunSeconds(1.5f);
  }
  for (int second = 0; second < 10 && !GameController::WinStage(); ++second) RunSeconds(1.f);
  EXPECT_TRUE(GameController::WinStage()) << ActiveCars() << " cars left";
  EXPECT_EQ(followed, plan.minMoves);
}

TEST_F(HintPlay, WithoutTheCoinsAHintAsksForAVideoAndTheWatchedVideoPaysIt) {
  Open(18);
  GameController::SetCoinsCount(GameController::GameConfigurations().HintPrice() - 1);
  const int coins = GameController::CoinsCount();
  HintController::Instance()->HintButton();
  Run(1);
  EXPECT_EQ(engine::Prefs::GetInt(AdvertHandOff::kRewardAdCallDB), 1);
  EXPECT_EQ(Tarnwick::UIController::GameUI()->rewardValue, HintController::kRewardHint);
  EXPECT_TRUE(HintController::DumpState().is_null());
  engine::Prefs::SetInt(AdvertHandOff::kRewardWacthed, AdvertHandOff::kRewardEarned);
  Settle();
  EXPECT_TRUE(HintController::DumpState().contains("car"));
  EXPECT_EQ(GameController::CoinsCount(), coins);
  EXPECT_EQ(GameController::CurrentLevelId(), 18) << "a video for a hint skipped the level";
}

TEST_F(HintPlay, ATutorialLevelShowsNoHintButtonNorAnyLevelBeforePlayStarts) {
  levels = content::PuzzleLevels();
  for (int levelId : {0, 18}) {
    GameController::SetActualLevelId(levelId);
    GameController::SetCurrentLevelId(levelId);
    content::BuildPuzzleObjects(levels, content::PuzzleConfigurations());
    content::BuildPuzzleInterface();
    Run(2);
    const auto& button = HintController::Instance()->hintButton->GetObject();
    EXPECT_FALSE(button.ActiveSelf()) << "level " << levelId << " before the first tap";
    // Also in the second after the first tap, before the tutorial starts.
    GameController::StartGame();
    Run(2);
    EXPECT_EQ(button.ActiveSelf(), levelId != 0) << "level " << levelId;
    RunSeconds(1.1f);
    EXPECT_EQ(button.ActiveSelf(), levelId != 0) << "level " << levelId;
    if (levelId == 0) {
      EXPECT_NE(TutorialController::Tutorial(), nullptr);
    }
    engine::Engine::Reset();
    content::EnsurePuzzleServices();
  }
}

// A boss with no more moves left than its lot needs: the hint says there is no way out in those
// moves, shows no swipe, and its replay starts the level again with the whole budget.
TEST_F(HintPlay, ABossWithTooFewMovesLeftSaysThereIsNoWayOutAndOffersAReplay) {
  const int boss = FirstBoss();
  ASSERT_GE(boss, 0);
  Open(boss);
  const Tarnwick::Level& level = *levels->GetLevel(boss);
  const int fewest = Tarnwick::SolveLevel(level).minMoves;
  GameController::SetCoinsCount(1000);
  for (int left : {fewest + 1, fewest}) {
    HintController::Clear();
    UITouchHandler::movesAmount = left;
    HintController::Instance()->HintButton();
    Settle();
    const nlohmann::json hint = HintController::DumpState();
    auto* panel = HintController::Instance()->noWayOutPanel.Get();
    if (left > fewest) {
      EXPECT_TRUE(hint.contains("car")) << left << " moves left: " << hint;
      EXPECT_FALSE(panel->ActiveSelf());
    } else {
      EXPECT_EQ(hint, (nlohmann::json{{"deadEnd", true}}));
      EXPECT_TRUE(panel->ActiveSelf());
      EXPECT_EQ(HintController::Instance()->noWayOutText->GetText(), "No way out in " + std::to_string(left) + " moves");
      EXPECT_FALSE(TutorialController::TutorialCanvas()->Enabled()) << "a dead end shows a swipe";
    }
  }
  HintController::Instance()->NoWayOutReplay();
  RunSeconds(2.f);
  EXPECT_TRUE(HintController::DumpState().is_null());
  EXPECT_FALSE(HintController::Instance()->noWayOutPanel->ActiveSelf());
  EXPECT_EQ(UITouchHandler::movesAmount, GameController::MoveBudget(boss));
}

// The back key on the no-way-out panel closes it, as its CLOSE does, and stays on the level; it
// used to press the home button under the panel and leave the puzzle.
TEST_F(HintPlay, TheBackKeyClosesTheNoWayOutPanel) {
  const int boss = FirstBoss();
  ASSERT_GE(boss, 0);
  Open(boss);
  content::InstallBackAction();
  GameController::SetCoinsCount(1000);
  UITouchHandler::movesAmount = 1;
  HintController::Instance()->HintButton();
  Settle();
  ASSERT_TRUE(HintController::Instance()->noWayOutPanel->ActiveSelf());

  engine::Input::QueueKey("escape", true);
  Run(1);
  engine::Input::QueueKey("escape", false);
  RunSeconds(0.5f);
  EXPECT_FALSE(HintController::Instance()->noWayOutPanel->ActiveSelf());
  EXPECT_FALSE(Tarnwick::UIController::Instance()->loadingPanel->ActiveSelf()) << "back left the puzzle";
}

// Asked right after the last swipe, while the last cars drive out: the lot is as good as won.
// The hint showed "No way out" there, with a replay that threw the win away, and kept its price.
TEST_F(HintPlay, AHintAskedAsTheLastCarsDriveOutShowsNothingAndCostsNothing) {
  for (const int levelId : {18, FirstBoss()}) {
    SCOPED_TRACE("level " + std::to_string(levelId));
    Open(levelId);
    const Tarnwick::SolveResult plan = Tarnwick::SolveLevel(*levels->GetLevel(levelId));
    ASSERT_TRUE(plan.solved);
    for (const Tarnwick::SolverMove& move : plan.moves) {
      ASSERT_TRUE(puzzle_scene::SwipeMove(move));
      RunSeconds(1.f);
    }
    GameController::SetCoinsCount(1000);
    HintController::Instance()->HintButton();
    bool noWayOut = false;
    for (int frame = 0; frame < 600 && !GameController::WinStage(); ++frame) {
      Run(1);
      noWayOut = noWayOut || HintController::Instance()->noWayOutPanel->ActiveSelf();
    }
    EXPECT_TRUE(GameController::WinStage()) << ActiveCars() << " cars left";
    EXPECT_FALSE(noWayOut);
    EXPECT_EQ(GameController::CoinsCount(), 1000);
    engine::Engine::Reset();
    content::EnsurePuzzleServices();
  }
}
