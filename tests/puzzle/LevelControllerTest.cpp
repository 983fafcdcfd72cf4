// The level's lifecycle on small levels: finishing as won or lost (once, whatever ends it), the
// coin reward, the advert hand-off keys, replays.
#include "engine/Prefs.h"
#include "src/common/PrefsSettings.h"
#include "src/puzzle/core/AdvertHandOff.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/EnvironmentWinPanel.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/UIController.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using puzzle_scene::PuzzleSceneTest;
using Tarnwick::PrefsSettings;
using Key = Tarnwick::PrefsSettings::Key;

// Both helpers call the controllers directly instead of running frames, so a test can reach a
// level end at once. FinishAllCars takes the car at index 0 each time and relies on
// MovableFinished removing it from the spawner's list; if the car stayed listed, the loop would
// not end.
class LevelLifecycle : public PuzzleSceneTest {
 protected:
  // Every car of the level finishes, one after the other.
  void FinishAllCars() {
    while (LevelObjectsSpawner::MovablesCount() > 0) LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  }
  // What the coin rain does: every coin of the win reaches the gather trigger.
  void GatherCoins() {
    // The coin count is read from the win itself, so this has to follow the end of the level, when
    // winAmountOfCoins has been set.
    EnvironmentController* env = LevelController::Environment();
    for (int i = 0; i < env->winAmountOfCoins; ++i) env->CollectCoin();
  }
};

// Needs no scene, since the reward follows from two integers. The table fits twice the car count,
// held between 14 and 24.
TEST(LevelRules, CoinReward) {
  struct Case {
    int cars, counter, coins;
  };
  // 9 cars give 18 whether the counter is 4 or 5. Below 7 cars and above 12 the counter shows: an
  // odd one adds a coin, so 3 cars give 14 at counter 0 but 15 at 7, and 13 cars give 24 at 0 but
  // 25 at 3. 12 cars with counter 9 still give 24, which pins where the upper range begins.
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
  // Takes a car from the middle of the list: the order of finishing must not matter, and with two
  // cars left the level is not won yet.
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(1));
  EXPECT_FALSE(GameController::WinStage());
  FinishAllCars();
  EXPECT_TRUE(GameController::WinStage());
  EnvironmentController* env = LevelController::Environment();
  // Three cars would give 6 by doubling, so the lower bound of 14 applies.
  EXPECT_EQ(env->winAmountOfCoins, 14);
  EXPECT_TRUE(env->GetWinPanel()->winCanvas->ActiveSelf());

  GatherCoins();
  // The second call must add nothing: a repeated collect would otherwise leave 28 coins in the
  // check below.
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
  // Both pointers are fetched before either car finishes. The list shrinks with each finish, so
  // index 1 would no longer name the second car afterwards.
  MovableController* a = LevelObjectsSpawner::GetCar(0);
  MovableController* b = LevelObjectsSpawner::GetCar(1);
  LevelController::MovableFinished(*a);
  EXPECT_FALSE(GameController::WinStage());
  LevelController::MovableFinished(*b);
  EXPECT_TRUE(GameController::WinStage());
  // adServingCounter serves here as a count of level ends: it goes up by one per end until advert
  // serving starts, so a double finish would show as 2.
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
  // Held across the skip, because the car still has to report its finish after the level has
  // already ended.
  MovableController* car = LevelObjectsSpawner::GetCar(0);
  GameController::SkipLevel();
  EXPECT_TRUE(GameController::WinStage());
  LevelController::MovableFinished(*car);
  // The late report reaches a level that is over. A second win would raise the counter to 2.
  EXPECT_EQ(LevelController::adServingCounter, 1);
  // The skipped level is cleared over time, not within the call, so the list and the car's object
  // are checked only after a second has run.
  RunSeconds(1);
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 0);
  EXPECT_FALSE(car->GetObject().ActiveInHierarchy());
}

TEST_F(LevelLifecycle, ASkipRewardLandingAfterTheLastCarWonTheLevelFinishesNothingMore) {
  AddSmallLevels(2);
  Start();
  Play();
  // The player asks for the skip video while the last cars are already on their way out.
  Tarnwick::UIController::GameUI()->GamePlayMenuReward(Tarnwick::GameUIController::kRewardSkipLevel);
  // The level is won here while the skip request is still open, which sets up the overlap: the
  // reward arrives for a level that has already ended.
  FinishAllCars();
  RunSeconds(4);  // the coin rain lands
  EnvironmentController* env = LevelController::Environment();
  // These are preconditions, hence ASSERT: the later checks say that nothing changed, which would
  // mean little if the win screen had not settled first.
  ASSERT_TRUE(UITouchHandler::Enabled()) << "the win screen takes taps once the coins are in";
  ASSERT_EQ(LevelController::adServingCounter, 1);
  // Remembered so that a restarted win panel, which would change the tally, can be told apart from
  // one left alone.
  const int collected = env->collectedAmount;
  ASSERT_GE(collected, env->winAmountOfCoins);

  // Stands in for the advert side, which reports an earned reward through this preference key. One
  // frame is enough for the game to pick it up and set the key back to 0.
  engine::Prefs::SetInt(AdvertHandOff::kRewardWacthed, AdvertHandOff::kRewardEarned);
  Run(1);
  EXPECT_EQ(engine::Prefs::GetInt(AdvertHandOff::kRewardWacthed), 0) << "the reward is taken";
  EXPECT_TRUE(GameController::WinStage());
  EXPECT_EQ(LevelController::adServingCounter, 1) << "one level end";
  EXPECT_EQ(env->collectedAmount, collected) << "the win panel did not start over";
  EXPECT_TRUE(UITouchHandler::Enabled()) << "the win screen still takes taps";
  env->CollectCoins();
  EXPECT_EQ(GameController::CoinsCount(), 14);
}

TEST_F(LevelLifecycle, AdvertHandOffAtLevelEnds) {
  AddSmallLevels(4);
  Start();
  Play();
  // One full round: win, let the win screen run, collect, move on, then wait for the change of
  // level. The waits matter, as the next round needs the cars of the new level in the list.
  auto endByWin = [&] {
    FinishAllCars();
    RunSeconds(1);
    GatherCoins();
    LevelController::Environment()->CollectCoins();
    GameController::NextLevel(true);
    RunSeconds(1.5f);
  };
  // Traced over three ends: the first win writes neither key, the game over as second end sets the
  // start key to 1, and the win after it is the first to set the interstitial key.
  endByWin();
  EXPECT_FALSE(engine::Prefs::HasKey(AdvertHandOff::kLvlCompleteAdCallDB));
  EXPECT_FALSE(engine::Prefs::HasKey(AdvertHandOff::kAdServingStartLotwhirl));
  // A game over counts like a win.
  LevelController::FinishLevelGameOver(LevelController::LossReason::OutOfMoves);
  EXPECT_EQ(engine::Prefs::GetInt(AdvertHandOff::kAdServingStartLotwhirl), 1);
  EXPECT_FALSE(engine::Prefs::HasKey(AdvertHandOff::kLvlCompleteAdCallDB));
  RunSeconds(2);
  // A game over does not move on to another level, so the current one is set up again to give the
  // next win some cars to finish.
  LevelController::InitLevelWithTransition(*LevelController::CurrentLevel());
  RunSeconds(1.5f);
  endByWin();
  EXPECT_EQ(engine::Prefs::GetInt(AdvertHandOff::kLvlCompleteAdCallDB), 1);
}

TEST_F(LevelLifecycle, OnceServingHasStartedEveryLevelEndAsksForAnInterstitial) {
  AddSmallLevels(2);
  // With the start key present beforehand, the very first win asks for the interstitial and
  // adServingCounter stays at 0: it counts only the ends before serving begins.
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
  LevelController::FinishLevelGameOver(LevelController::LossReason::OutOfMoves);
  // Cars and obstacles are taken away during the transition, so time has to pass before the lists
  // are empty.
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
  // The pointer and the position are kept to show that the replay leaves this very object in
  // place; an equal cone built anew would fail the pointer check.
  ObstacleController* cone = LevelObjectsSpawner::GetObstacle(0);
  const Vec3 conePosition = cone->GetTransform().Position();
  // One car is gone before the replay, so getting three back shows that the level's own layout is
  // used and not the cars still on the lot.
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  ASSERT_EQ(LevelObjectsSpawner::MovablesCount(), 2);

  GameController::ReplayLevel();
  EXPECT_TRUE(LevelController::isReplaying);
  GameController::ReplayLevel();  // refused while the first runs
  // The replay is still running after 0.5 seconds and over after 2 in total. The refused second
  // call must not change that.
  RunSeconds(0.5f);
  EXPECT_TRUE(LevelController::isReplaying);
  RunSeconds(1.5f);
  EXPECT_FALSE(LevelController::isReplaying);
  EXPECT_EQ(ActiveCars(), 3);
  for (MovableController* car : ListedCars()) EXPECT_EQ(car->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(LevelObjectsSpawner::GetObstacle(0), cone);
  EXPECT_EQ(cone->GetTransform().Position(), conePosition);
}

TEST_F(LevelLifecycle, CarsSwipedOffTheLotDriveAwayAndTheLastOneWinsTheLevel) {
  // Two cars side by side, both leaving through the top road, and one leaving to the right.
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x2", {0, 4}, 90}});
  AddSmallLevels(1);
  Start();
  Play();
  // Collected before the first move, because the list is empty by the end and the cars still have
  // to be examined then.
  const auto cars = ListedCars();
  const Vec2 up{0, -100}, right{-100, 0};  // press minus finger: the finger went up, or right
  cars[0]->TryMove(up);
  cars[1]->TryMove(up);
  cars[2]->TryMove(right);
  bool someoneWaited = false;
  // Stops at the win or after 480 frames, so a car that gets stuck fails the checks below instead
  // of hanging the test.
  for (int frame = 0; frame < 60 * 8 && !GameController::WinStage(); ++frame) {
    Run(1);
    // Waiting lasts only part of the drive, so it is sampled after every frame and kept once seen.
    for (MovableController* car : cars) someoneWaited |= car->IsWaitingForOtherCarToPass();
  }
  EXPECT_TRUE(GameController::WinStage());
  EXPECT_TRUE(someoneWaited) << "the second car on the top road waits for the first";
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 0);
  for (MovableController* car : cars) EXPECT_FALSE(car->GetObject().ActiveInHierarchy());
  EXPECT_EQ(LevelController::Environment()->winAmountOfCoins, 14);
}

TEST_F(LevelLifecycle, AFinishingCarWaitsForAnotherOnlyWithinHalfTheirLengthsPlusTen) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x3", {3, 0}}});
  Start();
  Play();
  const auto cars = ListedCars();
  for (MovableController* car : cars) EXPECT_FALSE(LevelController::IsOtherFinishingMovableClose(*car)) << "none finishing";
  for (MovableController* car : cars) car->TryMove({0, -100});
  for (int frame = 0; frame < 120; ++frame) {
    Run(1);
    // Leaves the loop in the first frame in which all three are finishing together; running on
    // would let cars leave the road before they can be placed by hand.
    if (cars[0]->IsFinishing() && cars[1]->IsFinishing() && cars[2]->IsFinishing()) break;
  }
  for (MovableController* car : cars) ASSERT_TRUE(car->IsFinishing());
  ASSERT_EQ(cars[0]->Road(), cars[1]->Road());
  ASSERT_EQ(cars[0]->Road(), cars[2]->Road());
  const Vec3 finish = LevelController::GetFinishPosition(cars[0]->Road());
  // Along the road, back from its finish point: `current` stands 20 units away.
  const Vec3 along = (finish - cars[0]->Position()) * (1 / engine::Distance(finish, cars[0]->Position()));
  auto at = [&](float distanceToFinish) { return finish - along * distanceToFinish; };
  // The other car must not be waiting itself (a waiting car never holds another up): one of the
  // two 2-cell cars drives on while the other waits for it.
  const int other = cars[0]->IsWaitingForOtherCarToPass() ? 1 : 0;
  ASSERT_FALSE(cars[static_cast<size_t>(other)]->IsWaitingForOtherCarToPass());
  const int twoCell = 1 - other, threeCell = 2;
  struct Case {
    int current;
    float otherDistanceToFinish;
    bool close;
  };
  // The distance behind must be below the limit, not equal to it: 32 - 20 = 12 already counts as
  // clear. The half length is an integer division, (3 + 2) / 2 = 2, which is why 32.2 - 20 = 12.2
  // is clear as well, though a limit of 12.5 would include it.
  const Case cases[] = {
      {twoCell, 30.9f, true},     // behind by 10.9: limit (2 + 2) / 2 + 10 = 12
      {twoCell, 32.f, false},     // behind by 12
      {twoCell, 17.5f, false},    // ahead by more than its own length: gone by
      {twoCell, 18.5f, true},     // ahead by less than its length, and close
      {threeCell, 32.2f, false},  // a 3-cell and a 2-cell car: limit (3 + 2) / 2 + 10 = 12, not 12.5
      {threeCell, 31.9f, true},
  };
  for (const Case& c : cases) {
    // Order matters: all cars go far back first, then the two under test are placed, so the third
    // car cannot decide the answer. No frame runs in this loop, so the finishing and waiting
    // states stay as found above.
    for (MovableController* car : cars) car->SetPosition(at(200));  // every other car far away
    cars[static_cast<size_t>(c.current)]->SetPosition(at(20));
    cars[static_cast<size_t>(other)]->SetPosition(at(c.otherDistanceToFinish));
    EXPECT_EQ(LevelController::IsOtherFinishingMovableClose(*cars[static_cast<size_t>(c.current)]), c.close)
        << "car " << c.current << " with car " << other << " at " << c.otherDistanceToFinish;
  }
}

}  // namespace
