// The level's lifecycle on small levels: finishing as won or lost, the coin reward, the advert
// hand-off keys, replays.
#include "engine/Prefs.h"
#include "src/puzzle/core/AdvertHandOff.h"
#include "src/puzzle/core/PrefsSettings.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentWinPanel.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using puzzle_scene::PuzzleSceneTest;
using Tarnwick::PrefsSettings;
using Key = Tarnwick::PrefsSettings::Key;

class LevelLifecycle : public PuzzleSceneTest {
 protected:
  // Every car of the level finishes, one after the other.
  void FinishAllCars() {
    while (LevelObjectsSpawner::MovablesCount() > 0) LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  }
  // What the coin rain does: every coin of the win reaches the gather trigger.
  void GatherCoins() {
    EnvironmentController* env = LevelController::Environment();
    for (int i = 0; i < env->winAmountOfCoins; ++i) env->CollectCoin();
  }
};

TEST(LevelRules, CoinReward) {
  struct Case {
    int cars, counter, coins;
  };
  const Case cases[] = {{3, 0, 14},  {3, 7, 15},  {7, 2, 14},  {8, 1, 16},  {9, 4, 18},  {9, 5, 18},
                        {12, 8, 24}, {12, 9, 24}, {13, 0, 24}, {13, 3, 25}, {30, 6, 24}, {30, 11, 25}};
  for (const Case& c : cases)
    EXPECT_EQ(LevelController::CoinReward(c.cars, c.counter), c.coins) << c.cars << " cars, counter " << c.counter;
}

TEST_F(LevelLifecycle, TheLastCarWinsTheLevelAndTheWinScreenPaysTheRewardOnce) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x3", {3, 2}}});
  PrefsSettings::SetInt(Key::CurrentLevelID, 0);
  Start();
  Play();
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(1));
  EXPECT_FALSE(GameController::WinStage());
  FinishAllCars();
  EXPECT_TRUE(GameController::WinStage());
  EnvironmentController* env = LevelController::Environment();
  EXPECT_EQ(env->winAmountOfCoins, 14);
  EXPECT_TRUE(env->GetWinPanel()->winCanvas->ActiveSelf());

  GatherCoins();
  env->CollectCoins();
  env->CollectCoins();
  EXPECT_EQ(GameController::CoinsCount(), 14);
  GameController::NextLevel(true);
  EXPECT_FALSE(GameController::WinStage());
}

TEST_F(LevelLifecycle, TheLastTwoCarsFinishingInOneFrameFinishTheLevelOnce) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x2", {2, 0}}});
  AddSmallLevels(1);
  Start();
  Play();
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  MovableController* a = LevelObjectsSpawner::GetCar(0);
  MovableController* b = LevelObjectsSpawner::GetCar(1);
  LevelController::MovableFinished(*a);
  EXPECT_FALSE(GameController::WinStage());
  LevelController::MovableFinished(*b);
  EXPECT_TRUE(GameController::WinStage());
  EXPECT_EQ(LevelController::adServingCounter, 1);
  // A car reporting again (or one that was already taken off) finishes nothing more.
  LevelController::MovableFinished(*b);
  EXPECT_EQ(LevelController::adServingCounter, 1);
}

TEST_F(LevelLifecycle, ACarDrivingAwayAfterASkipDoesNotWinTheSkippedLevelAgain) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}});
  AddSmallLevels(1);
  Start();
  Play();
  MovableController* car = LevelObjectsSpawner::GetCar(0);
  GameController::SkipLevel();
  EXPECT_TRUE(GameController::WinStage());
  LevelController::MovableFinished(*car);
  EXPECT_EQ(LevelController::adServingCounter, 1);
  RunSeconds(1);
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 0);
  EXPECT_FALSE(car->GetObject().ActiveInHierarchy());
}

TEST_F(LevelLifecycle, AdvertHandOffAtLevelEnds) {
  AddSmallLevels(4);
  Start();
  Play();
  auto endByWin = [&] {
    FinishAllCars();
    RunSeconds(1);
    GatherCoins();
    LevelController::Environment()->CollectCoins();
    GameController::NextLevel(true);
    RunSeconds(1.5f);
  };
  endByWin();
  EXPECT_FALSE(engine::Prefs::HasKey(AdvertHandOff::kLvlCompleteAdCallDB));
  EXPECT_FALSE(engine::Prefs::HasKey(AdvertHandOff::kAdServingStartLotwhirl));
  // A game over counts like a win.
  LevelController::FinishLevelGameOver();
  EXPECT_EQ(engine::Prefs::GetInt(AdvertHandOff::kAdServingStartLotwhirl), 1);
  EXPECT_FALSE(engine::Prefs::HasKey(AdvertHandOff::kLvlCompleteAdCallDB));
  RunSeconds(2);
  LevelController::InitLevelWithTransition(*LevelController::CurrentLevel());
  RunSeconds(1.5f);
  endByWin();
  EXPECT_EQ(engine::Prefs::GetInt(AdvertHandOff::kLvlCompleteAdCallDB), 1);
}

TEST_F(LevelLifecycle, OnceServingHasStartedEveryLevelEndAsksForAnInterstitial) {
  AddSmallLevels(2);
  engine::Prefs::SetInt(AdvertHandOff::kAdServingStartLotwhirl, 1);
  Start();
  Play();
  FinishAllCars();
  EXPECT_EQ(engine::Prefs::GetInt(AdvertHandOff::kLvlCompleteAdCallDB), 1);
  EXPECT_EQ(LevelController::adServingCounter, 0);
}

TEST_F(LevelLifecycle, AGameOverTakesEverythingAwayAndPaysNothing) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}}, {{"cone_1x1", {3, 5}}});
  Start();
  Play();
  LevelController::FinishLevelGameOver();
  RunSeconds(1.5f);
  EXPECT_FALSE(GameController::WinStage());
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 0);
  EXPECT_EQ(LevelObjectsSpawner::ObstaclesCount(), 0);
  EXPECT_EQ(GameController::CoinsCount(), 0);
  EXPECT_FLOAT_EQ(LevelController::Environment()->BlendCoef(), 1.f);
}

TEST_F(LevelLifecycle, AReplayRebuildsEveryCarAndLeavesTheObstacles) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x3", {3, 2}}}, {{"cone_1x1", {3, 5}}});
  Start();
  Play();
  ObstacleController* cone = LevelObjectsSpawner::GetObstacle(0);
  const Vec3 conePosition = cone->GetTransform().Position();
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  ASSERT_EQ(LevelObjectsSpawner::MovablesCount(), 2);

  GameController::ReplayLevel();
  EXPECT_TRUE(LevelController::isReplaying);
  GameController::ReplayLevel();  // refused while the first runs
  RunSeconds(0.5f);
  EXPECT_TRUE(LevelController::isReplaying);
  RunSeconds(1.5f);
  EXPECT_FALSE(LevelController::isReplaying);
  EXPECT_EQ(ActiveCars(), 3);
  for (MovableController* car : ListedCars()) EXPECT_EQ(car->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(LevelObjectsSpawner::GetObstacle(0), cone);
  EXPECT_EQ(cone->GetTransform().Position(), conePosition);
}

}  // namespace
