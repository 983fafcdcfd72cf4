// Spawning from pools and the pop-in and pop-out routines.
#include <set>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "kit/Pool.h"
#include "src/puzzle/flow/LevelPoolHandler.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using puzzle_scene::PuzzleSceneTest;

// Checks how a level's cars and obstacles come out of their object pools, pop in and out over
// time, and go back. Each test adds levels, calls Start to set the scene up and, where cars must
// stand in the lot, Play, then advances simulated frames and reads scales, active flags and pool
// counts. The spawner's lists and the pools are shared state reached through static calls, so a
// pointer taken from a list can outlive the level that listed it. Routines run on the level
// controller and progress only while frames are run.
class Spawner : public PuzzleSceneTest {
 protected:
  engine::RoutineHandle StartOnLevel(engine::Routine routine) {
    return LevelController::Instance()->StartRoutine(std::move(routine));
  }
  // Seconds until the routine has ended, in frames of 1/60 s.
  float SecondsUntilEnd(engine::RoutineHandle h) {
    // The cap of 600 frames is 10 s of game time, so a routine that never ends fails the caller's
    // check rather than hanging the test. A routine that has already ended gives 0.
    int frames = 0;
    while (h.Running() && frames < 600) {
      Run(1);
      ++frames;
    }
    return static_cast<float>(frames) / 60.f;
  }
};

TEST(SpawnerRules, StepsAndPitches) {
  // The counts sit on both sides of each change: the step drops from 0.05 s to 0.03 s at 5 and to
  // 0.016 s at 10.
  const std::pair<int, float> steps[] = {{0, 0.05f}, {3, 0.05f}, {4, 0.05f}, {5, 0.03f}, {9, 0.03f}, {10, 0.016f}, {30, 0.016f}};
  for (auto [count, step] : steps) EXPECT_FLOAT_EQ(LevelObjectsSpawner::StepFor(count), step) << count;
  // The expected values fit 0.75 + 0.5 * index / count: for three objects, index 1 gives 0.75 +
  // 0.1667 = 0.9167. The last object therefore stays below 1.25.
  EXPECT_FLOAT_EQ(LevelObjectsSpawner::PopPitch(0, 3), 0.75f);
  EXPECT_NEAR(LevelObjectsSpawner::PopPitch(1, 3), 0.9167f, 1e-4f);
  EXPECT_NEAR(LevelObjectsSpawner::PopPitch(2, 3), 1.0833f, 1e-4f);
}

TEST_F(Spawner, ThreeCarsPopInFiftyMillisecondsApart) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x2", {2, 0}}});
  Start();
  const engine::RoutineHandle h = StartOnLevel(LevelObjectsSpawner::SpawnBounceCars());
  const auto cars = ListedCars();
  ASSERT_EQ(cars.size(), 3u);
  // Each car grows linearly to half size in 0.15 s from its own step: 0, 0.05 and 0.1 s.
  RunSeconds(0.1f);  // six frames
  const float s0 = cars[0]->GetTransform().LocalScale().x, s1 = cars[1]->GetTransform().LocalScale().x,
              s2 = cars[2]->GetTransform().LocalScale().x;
  // Expected are 0.333 here and 0.167 for the second car. One frame adds 0.5 / 9 = 0.056 to the
  // scale, more than the tolerance, so a car a whole frame early or late fails.
  EXPECT_NEAR(s0, 0.5f * 0.1f / 0.15f, 0.04f);
  EXPECT_NEAR(s1, 0.5f * 0.05f / 0.15f, 0.04f);
  EXPECT_LT(s2, 0.04f);
  // The routine ends 0.15 + 0.5 s after its last step, 0.8 s after it began.
  EXPECT_NEAR(0.1f + SecondsUntilEnd(h), 0.8f, 1.5f / 60.f);
  for (MovableController* car : cars) EXPECT_EQ(car->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
}

TEST_F(Spawner, WithoutObstaclesThePopInEndsAtOnceAndThePopOutReturnsEveryObstacle) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}}, {{"cone_1x1", {3, 5}}});
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}});
  Start();
  Play();
  // Fetched while the first level is still placed, because the second lists no obstacle to look
  // up.
  ObstacleController* cone = LevelObjectsSpawner::GetObstacle(0);
  ASSERT_NE(cone, nullptr);
  // The next level has no obstacle; the cone is still standing, as after a build at once.
  LevelController::InitLevelWithLogo(*levels_->GetLevel(1));
  cone->GetObject().SetActive(true);
  // With nothing to show, the routine finishes inside the start call, before any frame has run.
  EXPECT_FALSE(StartOnLevel(LevelObjectsSpawner::SpawnBounceObstacles()).Running());
  const engine::RoutineHandle hide = StartOnLevel(LevelObjectsSpawner::HideBounceObstacles());
  // The pop-out takes its 0.5 s even though the obstacle list is empty, and it still reaches the
  // cone, which only the pool knows by now.
  EXPECT_NEAR(SecondsUntilEnd(hide), 0.5f, 1.5f / 60.f);
  EXPECT_FALSE(cone->GetObject().ActiveSelf()) << "every object of the obstacle pools is back";
}

TEST_F(Spawner, CarsOfOneKindTakeDifferentObjectsAndGrowTheirPool) {
  std::vector<puzzle_scene::Placed> seven;
  for (int x = 0; x < 7; ++x) seven.push_back({"car_1x2", {x, 0}});
  AddLevel({7, 6}, seven);
  Start();
  EXPECT_EQ(Tarnwick::PoolManager::GetPool("Movable_1x2").Count(), 5);
  Play();
  const auto cars = ListedCars();
  ASSERT_EQ(cars.size(), 7u);
  // A set drops duplicates, so seven entries prove that no pooled object was handed out twice.
  EXPECT_EQ(std::set<MovableController*>(cars.begin(), cars.end()).size(), 7u);
  EXPECT_EQ(Tarnwick::PoolManager::GetPool("Movable_1x2").Count(), 7);
  // Only the pool that ran short grows, from 5 to 7; the others keep their starting size.
  EXPECT_EQ(Tarnwick::PoolManager::GetPool("Movable_1x3").Count(), 5);
  EXPECT_EQ(Tarnwick::PoolManager::GetPool("Obstacle_1").Count(), 5);
}

TEST_F(Spawner, DisablingCarsKeepsTheListAndInteractablesFollowTheTutorialCar) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x2", {1, 0}}, {"car_1x2", {2, 0}}});
  Start();
  Play();
  const auto cars = ListedCars();
  LevelObjectsSpawner::SetInteractables(cars[1]);
  EXPECT_FALSE(cars[0]->IsInteractable());
  EXPECT_TRUE(cars[1]->IsInteractable());
  EXPECT_FALSE(cars[2]->IsInteractable());
  // Null matches no car, so every car is switched off.
  LevelObjectsSpawner::SetInteractables(nullptr);
  for (MovableController* car : cars) EXPECT_FALSE(car->IsInteractable());
  LevelObjectsSpawner::ResetInteractables();
  for (MovableController* car : cars) EXPECT_TRUE(car->IsInteractable());

  LevelObjectsSpawner::DisableMovables();
  EXPECT_FALSE(LevelObjectsSpawner::IsMovablesEmpty());
  EXPECT_EQ(ActiveCars(), 0);
}

// A pop-out that is still running when the next level is placed must not take the new level's
// objects with it: at its end it empties the lists and returns every obstacle to its pool.
TEST_F(Spawner, ANextLevelPlacedDuringAPopOutKeepsAllItsObjects) {
  std::vector<puzzle_scene::Placed> many;
  // Six columns of five cars, each two cells long, fill rows 0 to 9 and leave row 11 to the cones.
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 10; y += 2) many.push_back({"car_1x2", {x, y}});
  AddLevel({6, 12}, many, {{"cone_1x1", {0, 11}}, {"cone_1x1", {1, 11}}});
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x3", {3, 2}}}, {{"cone_1x1", {2, 5}}, {"barrier_1x2", {1, 3}}});
  Start();
  Play();
  struct Rebuild {
    const char* name;
    void (*build)(const Tarnwick::Level&);
  };
  for (const Rebuild& r : {Rebuild{"with a transition", LevelController::InitLevelWithTransition},
                           Rebuild{"at once", LevelController::InitLevel}}) {
    SCOPED_TRACE(r.name);
    // Each turn starts from the crowded level again, since the previous turn left the small one in
    // place.
    LevelController::InitLevel(*levels_->GetLevel(0));
    LevelController::FinishLevelGameOver(LevelController::LossReason::OutOfMoves);  // 30 cars: their pop-out takes about 1.5 s
    RunSeconds(0.2f);
    r.build(*levels_->GetLevel(1));
    // Long enough for the old pop-out to have reached its end, where its clean-up would hit the
    // new objects if it were still running.
    RunSeconds(3);
    EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 2);
    EXPECT_EQ(ActiveCars(), 2);
    ASSERT_EQ(LevelObjectsSpawner::ObstaclesCount(), 2);
    for (int i = 0; i < 2; ++i) {
      ObstacleController* o = LevelObjectsSpawner::GetObstacle(i);
      EXPECT_TRUE(o->GetObject().ActiveInHierarchy());
      EXPECT_EQ(o->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    }
    for (MovableController* car : ListedCars()) EXPECT_EQ(car->GetTransform().LocalScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(Tarnwick::PoolManager::GetPool("Movable_1x2").ActiveCount(), 1) << "the old level's cars are gone";
  }
}

TEST_F(Spawner, AKindTheSkinHasNoTemplateForIsLeftOutAndTheLevelStillPlays) {
  auto footprint = [](GridCell size) { return Tarnwick::FieldElement({}, 0.1f, 0.1f, size); };
  // The catalogue is replaced before the level is added, because the level names a kind that only
  // this one holds.
  levels_ = std::make_shared<Tarnwick::LevelDatabase>(
      std::vector<std::shared_ptr<const ::MovableObject>>{
          std::make_shared<::MovableObject>("car_1x2", 0, footprint({1, 2})),
          std::make_shared<::MovableObject>("hover_1x3", 99, footprint({1, 3}))},
      std::vector<std::shared_ptr<const ::Obstacle>>{std::make_shared<::Obstacle>("cone_1x1", 0, footprint({1, 1}))});
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"hover_1x3", {2, 0}}});
  Start();
  EXPECT_TRUE(engine::Log::Contains("Pool Movable_1x3 has no template in the selected skin"));
  Play();
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 1);
  EXPECT_TRUE(engine::Log::Contains("No pool for the car kind hover_1x3; it is left out"));
  // The left-out car must not be waited for: finishing the single listed car wins the stage.
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
  EXPECT_TRUE(GameController::WinStage());
}

TEST_F(Spawner, LevelChangesOnWarmPoolsCreateNoSceneObjects) {
  AddLevel({4, 6}, {{"car_1x2", {0, 0}}, {"car_1x3", {3, 2}}}, {{"cone_1x1", {2, 5}}});
  AddLevel({5, 7}, {{"car_1x2", {1, 0}}, {"truck_2x3", {3, 3}}}, {{"barrier_1x2", {0, 5}}});
  Start();
  Play();
  auto win = [&] {
    while (LevelObjectsSpawner::MovablesCount() > 0) LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));
    RunSeconds(1);
    GameController::NextLevel(true);
    RunSeconds(1.5f);
  };
  win();
  // Counted after one level change, so that objects created on first use are not taken for growth.
  const size_t warm = engine::Engine::Get().ObjectCount();
  for (int i = 0; i < 4; ++i) win();
  EXPECT_EQ(engine::Engine::Get().ObjectCount(), warm);
}

}  // namespace

// A level placed again while its cars are still driving out (a restart at any moment) starts
// with every car standing on its cell: nothing of the old drives goes on in the new placement.
TEST_F(Spawner, ALevelPlacedAgainMidDriveStartsWithEveryCarStanding) {
  AddLevel({3, 8}, {{"car_1x2", {0, 0}}, {"car_1x2", {0, 2}}, {"car_1x3", {2, 0}}, {"car_1x2", {1, 5}}});
  Start();
  Play();
  // The delays catch the cars at different moments, from just after the swipe to well into or past
  // the drive.
  for (float after : {0.05f, 0.3f, 0.8f, 1.5f}) {
    SCOPED_TRACE(after);
    LevelController::InitLevel(*levels_->GetLevel(0));
    RunSeconds(0.2f);
    for (MovableController* car : ListedCars()) car->TryMove({0, -100});
    RunSeconds(after);
    LevelController::InitLevel(*levels_->GetLevel(0));
    // Gives anything left over from the old drives time to show up as movement or as a missing
    // car.
    RunSeconds(3);
    ASSERT_EQ(LevelObjectsSpawner::MovablesCount(), 4);
    for (MovableController* car : ListedCars()) {
      EXPECT_FALSE(car->IsMoving() || car->IsFinishing() || car->IsCollisionMovement());
      EXPECT_TRUE(car->GetObject().ActiveInHierarchy());
    }
  }
}
