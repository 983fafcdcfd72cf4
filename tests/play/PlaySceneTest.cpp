// Play in the puzzle scene, driven through the pointer as a player would: the swipe threshold, one
// move per press, move budgets, leaving the lot with both turns, cars waiting for each other on
// a road, hits and tilts, the granny, coins and props.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/BackAction.h"
#include "content/PuzzleInterface.h"
#include "engine/Animator.h"
#include "engine/Camera.h"
#include "engine/Collider.h"
#include "engine/Input.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "kit/Pool.h"
#include "src/puzzle/play/ArrowSign.h"
#include "src/puzzle/play/BuildingSign.h"
#include "src/puzzle/play/Coin.h"
#include "src/puzzle/play/CoinsRain.h"
#include "src/puzzle/play/TrafficLight.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/TutorialController.h"
#include "src/puzzle/presentation/UIController.h"
#include "tests/play/PlayFixture.h"
#include "tests/support/PuzzleSceneFixture.h"

using engine::Input;
using engine::PointerEventKind;
using FinishStage = MovableController::FinishSnap::FinishStage;

namespace {

class PlayScene : public puzzle_scene::PuzzleSceneTest {
 protected:
  // The scene with tilt keyframes, on one level of the test's own (the interface when asked).
  void StartOn(GridCell size, std::vector<puzzle_scene::Placed> cars, std::vector<puzzle_scene::Placed> obstacles = {},
               bool withInterface = false) {
    AddLevel(size, std::move(cars), std::move(obstacles));
    AddSmallLevels(1);
    content::BuildPuzzleObjects(
        levels_, std::make_shared<GameConfigurations>(
                     20.f, 40.f,
                     std::vector<CollisionData>{{Ease::Type::QuadOut, 0.1f, 8.f}, {Ease::Type::SineInOut, 0.1f, 0.f}}));
    if (withInterface) content::BuildPuzzleInterface();
    Run(1);
    Play();
    UITouchHandler::SetEnabled(true);
  }

  static MovableController* Car(int i) { return LevelObjectsSpawner::GetCar(i); }

  static Vec2 ScreenOf(Vec3 world) {
    const Vec3 s = CameraController::MainCamera()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }

  void Down(Vec2 p) {
    Input::QueuePointer(PointerEventKind::Down, p);
    Run(1);
  }
  void MoveTo(Vec2 p) {
    Input::QueuePointer(PointerEventKind::Move, p);
    Run(1);
  }
  void Up(Vec2 p) {
    Input::QueuePointer(PointerEventKind::Up, p);
    Run(1);
  }
  // A quick swipe from a car's centre, `along` pixels in screen space.
  void Swipe(MovableController* car, Vec2 along) {
    const Vec2 from = ScreenOf(car->Position());
    Down(from);
    MoveTo(from + along * 0.5f);
    MoveTo(from + along);
    Up(from + along);
  }

  // Runs frame by frame until the car reaches `stage` (or leaves); false on time-out.
  bool UntilStage(MovableController* car, FinishStage stage, float seconds = 5.f) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (car->IsFinishing() && car->GetFinishSnap().stage == stage) return true;
      Run(1);
    }
    return false;
  }
};

}  // namespace

TEST_F(PlayScene, ASwipeCountsOnceTheFingerIsMoreThanFiftyPixelsAway) {
  StartOn({4, 6}, {{"car_1x2", {1, 3}}});
  MovableController* car = Car(0);
  const Vec3 start = car->Position();
  const Vec2 from = ScreenOf(start);
  Down(from);
  MoveTo(from + Vec2{0, 30});
  MoveTo(from + Vec2{0, 50});
  Run(10);
  EXPECT_FALSE(car->IsMoving());
  EXPECT_EQ(car->Position(), start);
  MoveTo(from + Vec2{0, 51});
  EXPECT_TRUE(car->IsMoving());
  EXPECT_EQ(car->MovementDirection(), Vec3(0, 0, 1));  // up the screen: towards the top of the lot
  EXPECT_TRUE(UITouchHandler::CanReplay());
  EXPECT_EQ(UITouchHandler::movesAmount, 1);

  // Dragging on does not start it again: its speed keeps growing.
  Run(3);
  const float speed = car->Speed();
  MoveTo(from + Vec2{0, 200});
  MoveTo(from + Vec2{200, 400});
  EXPECT_GT(car->Speed(), speed);
  EXPECT_EQ(car->MovementDirection(), Vec3(0, 0, 1));
  Up(from + Vec2{200, 400});
}

TEST_F(PlayScene, LiftingTheFingerBeforeTheThresholdMovesNothing) {
  StartOn({4, 6}, {{"car_1x2", {1, 3}}});
  MovableController* car = Car(0);
  const Vec3 start = car->Position();
  const Vec2 from = ScreenOf(start);
  Down(from);
  MoveTo(from + Vec2{45, 0});
  Up(from + Vec2{45, 0});
  // The released press is gone: moving the pointer again does nothing.
  MoveTo(from + Vec2{300, 0});
  Run(20);
  EXPECT_FALSE(car->IsMoving());
  EXPECT_EQ(car->Position(), start);
  EXPECT_FALSE(UITouchHandler::CanReplay());
}

TEST_F(PlayScene, APressArmedWhileInputWasOnStillSwipesAfterInputIsSwitchedOff) {
  StartOn({4, 6}, {{"car_1x2", {1, 3}}});
  MovableController* car = Car(0);
  const Vec2 from = ScreenOf(car->Position());
  Down(from);
  UITouchHandler::SetEnabled(false);
  MoveTo(from + Vec2{0, 30});
  MoveTo(from + Vec2{0, 80});
  EXPECT_TRUE(car->IsMoving());
  Up(from + Vec2{0, 80});
}

TEST_F(PlayScene, APressOnACarThatMayNotBeSwipedDoesNothing) {
  StartOn({4, 6}, {{"car_1x2", {1, 3}}});
  MovableController* car = Car(0);
  car->SetInteractable(false);
  Swipe(car, {0, 200});
  EXPECT_FALSE(car->IsMoving());
}

TEST_F(PlayScene, ACrosswiseCarSwipedStraightUpDrivesTowardsPlusX) {
  StartOn({6, 6}, {{"car_1x2", {2, 2}, 90}});
  MovableController* car = Car(0);
  Swipe(car, {0, 150});
  EXPECT_EQ(car->MovementDirection(), Vec3(1, 0, 0));
  EXPECT_FALSE(car->IsMovingBackwards());
}

TEST_F(PlayScene, EveryFingerHasItsOwnPressThresholdAndCar) {
  StartOn({5, 8}, {{"car_1x2", {1, 3}}, {"car_1x2", {3, 3}}, {"car_1x2", {3, 6}, 90}});
  MovableController* a = Car(0);
  MovableController* b = Car(1);
  MovableController* c = Car(2);
  const Vec3 aStart = a->Position(), bStart = b->Position();
  const Vec2 onA = ScreenOf(aStart), onB = ScreenOf(bStart), ground = ScreenOf({2.5f, 0, 7.5f});
  auto finger = [&](int id, PointerEventKind kind, Vec2 at) {
    Input::QueuePointer(kind, at, id);
    Run(1);
  };

  // A finger rests on B; another presses the ground and moves 15 pixels, then lifts.
  finger(0, PointerEventKind::Down, onB);
  finger(1, PointerEventKind::Down, ground);
  finger(1, PointerEventKind::Move, ground + Vec2{15, 0});
  finger(1, PointerEventKind::Move, ground + Vec2{30, 0});
  EXPECT_FALSE(b->IsMoving()) << "a move of another finger is no swipe of B";
  finger(1, PointerEventKind::Up, ground + Vec2{30, 0});
  EXPECT_NE(UITouchHandler::Instance()->PressOf(0), nullptr) << "lifting the other finger keeps B's press";
  // B's own finger still swipes it, by its own threshold.
  finger(0, PointerEventKind::Move, onB + Vec2{0, 40});
  EXPECT_FALSE(b->IsMoving());
  finger(0, PointerEventKind::Move, onB + Vec2{0, 60});
  EXPECT_TRUE(b->IsMoving());
  EXPECT_EQ(b->MovementDirection(), Vec3(0, 0, 1));
  finger(0, PointerEventKind::Up, onB + Vec2{0, 60});
  EXPECT_EQ(a->Position(), aStart) << "A was never touched";

  // Two fingers on two cars: each drives its own, the way its own finger goes.
  RunSeconds(2);
  const Vec2 onC = ScreenOf(c->Position());
  finger(0, PointerEventKind::Down, onA);
  finger(1, PointerEventKind::Down, onC);
  finger(1, PointerEventKind::Move, onC + Vec2{20, 0});
  finger(0, PointerEventKind::Move, onA + Vec2{0, -60});
  EXPECT_TRUE(a->IsMoving());
  EXPECT_EQ(a->MovementDirection(), Vec3(0, 0, -1));
  EXPECT_FALSE(c->IsMoving()) << "C's finger is still short of its threshold";
  finger(1, PointerEventKind::Move, onC + Vec2{60, 0});
  EXPECT_TRUE(c->IsMoving());
  EXPECT_EQ(c->MovementDirection(), Vec3(1, 0, 0));
  finger(0, PointerEventKind::Up, onA + Vec2{0, -60});
  finger(1, PointerEventKind::Up, onC + Vec2{60, 0});
}

TEST_F(PlayScene, TheLastMoveOfABudgetLosesTheLevelAndRefillsTheBudget) {
  AddSmallLevels(10);  // the level under test is level 10, which has a budget of 90 moves
  GameController::SetActualLevelId(10);
  GameController::SetCurrentLevelId(10);
  StartOn({4, 6}, {{"car_1x2", {1, 3}}, {"car_1x2", {3, 3}}}, {}, true);
  ASSERT_EQ(GameController::MoveBudget(10), 90);
  ASSERT_EQ(LevelController::CurrentLevel()->Size(), GridCell(4, 6));

  UITouchHandler::movesAmount = 2;
  Swipe(Car(0), {0, -150});
  EXPECT_EQ(UITouchHandler::movesAmount, 1);
  ASSERT_EQ(ActiveCars(), 2);
  Swipe(Car(1), {0, -150});  // the last move
  EXPECT_EQ(UITouchHandler::movesAmount, 90);
  ASSERT_NE(Tarnwick::UIController::Instance(), nullptr);
  EXPECT_TRUE(Tarnwick::UIController::Instance()->movesLeft->ActiveSelf());
  RunSeconds(1.5f);
  EXPECT_EQ(ActiveCars(), 0);  // the level is lost: the cars pop away
  ASSERT_TRUE(Tarnwick::UIController::Instance()->gameOverPanel->ActiveSelf());
  EXPECT_EQ(Tarnwick::UIController::Instance()->gameOverTitle->GetText(), "OUT OF MOVES");
}

// The phone's back key on the game-over panel plays the level again, as REPLAY does; before, the
// panel had no back target and the key did nothing.
TEST_F(PlayScene, TheBackKeyOnTheGameOverPanelPlaysTheLevelAgain) {
  AddSmallLevels(10);  // level 10 has a move budget
  GameController::SetActualLevelId(10);
  GameController::SetCurrentLevelId(10);
  StartOn({4, 6}, {{"car_1x2", {1, 3}}, {"car_1x2", {3, 3}}}, {}, true);
  content::InstallBackAction();
  UITouchHandler::movesAmount = 1;
  Swipe(Car(0), {0, -150});
  RunSeconds(1.5f);
  Tarnwick::UIController& ui = *Tarnwick::UIController::Instance();
  ASSERT_TRUE(ui.gameOverPanel->ActiveSelf());

  Input::QueueKey("escape", true);
  Run(1);
  Input::QueueKey("escape", false);
  RunSeconds(2.f);
  EXPECT_FALSE(ui.gameOverPanel->ActiveSelf());
  EXPECT_TRUE(ui.mainMenuPanel->ActiveSelf());
  EXPECT_EQ(ActiveCars(), 2);
  EXPECT_EQ(GameController::ActualLevelId(), 10);
}

TEST_F(PlayScene, ACarFacingDownSwipedUpReversesOutOneAndAHalfBeyondTheTopAndTurnsBackwards) {
  StartOn({4, 9}, {{"car_1x2", {1, 8}, 180}});
  MovableController* car = Car(0);
  Swipe(car, {0, 150});
  EXPECT_TRUE(car->IsMovingBackwards());
  EXPECT_EQ(car->MovementDirection(), Vec3(0, 0, 1));

  ASSERT_TRUE(UntilStage(car, FinishStage::ROTATING));
  const Vec3 p0 = car->GetFinishSnap().position;
  const float v = car->Speed();
  EXPECT_NEAR(p0.z, 9.f + 1.5f, 1e-3f);
  EXPECT_NEAR(p0.x, 1.5f, 1e-4f);
  EXPECT_NEAR(car->GetFinishSnap().euler.y, 180.f, 1e-3f);
  ASSERT_EQ(v, 20.f);  // at full speed: D = 0.05 s, S = 0.5, r = 0.6366

  ASSERT_TRUE(UntilStage(car, FinishStage::FINISHING, 1.f));
  // Two arcs of 45 degrees of radius r = S * 4 / pi, turning the car 90 degrees lower.
  const float S = 0.5f, r = S * 4.f / engine::kPi;
  EXPECT_NEAR(r, 0.6366f, 1e-4f);
  const float a0 = engine::kPi, t1 = a0 - engine::kPi / 4, t2 = t1 - engine::kPi / 4;
  const Vec3 c1 = p0 - Vec3{r * std::cos(a0 + engine::kPi), 0, r * std::sin(a0)};
  const Vec3 p1 = c1 + Vec3{r * std::cos(t1 + engine::kPi), 0, r * std::sin(t1)};
  const Vec3 c2 = p1 - Vec3{r * std::cos(t1), 0, r * std::sin(t1 + engine::kPi)};
  const Vec3 p2 = c2 + Vec3{r * std::cos(t2), 0, r * std::sin(t2 + engine::kPi)};
  EXPECT_NEAR(car->GetFinishSnap().position.x, p2.x, 1e-3f);
  EXPECT_NEAR(car->GetFinishSnap().position.z, p2.z, 1e-3f);
  EXPECT_NEAR(car->GetFinishSnap().euler.y, 90.f, 1e-2f);  // it now drives along the road to +x
}

TEST_F(PlayScene, TheForwardTurnAtSpeedTenTakesAQuarterCircleOfRadiusTwoAndAHalf) {
  StartOn({4, 9}, {{"car_1x2", {1, 3}}});
  MovableController* car = Car(0);
  car->maxSpeed = 10.f;
  Swipe(car, {0, 150});
  ASSERT_TRUE(UntilStage(car, FinishStage::ROTATING));
  ASSERT_EQ(car->Speed(), 10.f);
  const Vec3 p0 = car->GetFinishSnap().position;
  EXPECT_NEAR(p0.z, 9.f, 1e-3f);  // driving out forwards stops the centre on the border
  int frames = 0;
  while (car->GetFinishSnap().stage == FinishStage::ROTATING && frames < 120) {
    Run(1);
    ++frames;
  }
  // 2.5 pi / 2 / 10 = 0.3927 s, ended on the first frame past it.
  EXPECT_NEAR(frames / 60.f, 0.39269909858703613f, 1.f / 60.f + 1e-4f);
  EXPECT_GE(frames / 60.f, 0.39269909858703613f);
  const Vec3 p1 = car->GetFinishSnap().position;
  EXPECT_NEAR(p1.x - p0.x, 2.5f, 1e-3f);
  EXPECT_NEAR(p1.z - p0.z, 2.5f, 1e-3f);
  EXPECT_NEAR(car->GetFinishSnap().euler.y, 90.f, 1e-3f);
}

TEST_F(PlayScene, DisablingACarDuringItsTurnStopsItWhereItIs) {
  StartOn({4, 9}, {{"car_1x2", {1, 3}}});
  MovableController* car = Car(0);
  Swipe(car, {0, 150});
  ASSERT_TRUE(UntilStage(car, FinishStage::ROTATING));
  Run(5);
  car->Disable();
  const Vec3 at = car->Position();
  car->GetObject().SetActive(true);  // taken again from its pool
  RunSeconds(1.f);
  EXPECT_EQ(car->Position(), at);
  EXPECT_FALSE(car->IsFinishing());
}

TEST_F(PlayScene, TwoCarsLeavingByOneRoadWaitForEachOtherWithoutDeadlock) {
  StartOn({3, 6}, {{"car_1x2", {0, 2}}, {"car_1x2", {2, 2}}});
  MovableController* a = Car(0);
  MovableController* b = Car(1);
  a->TryMove({0, -100});
  b->TryMove({0, -100});
  bool someoneWaited = false, bothWaited = false;
  for (int i = 0; i < 600 && LevelObjectsSpawner::MovablesCount() > 0; ++i) {
    Run(1);
    if (LevelObjectsSpawner::MovablesCount() == 2) {
      someoneWaited = someoneWaited || a->IsWaitingForOtherCarToPass() || b->IsWaitingForOtherCarToPass();
      bothWaited = bothWaited || (a->IsWaitingForOtherCarToPass() && b->IsWaitingForOtherCarToPass());
    }
  }
  EXPECT_TRUE(someoneWaited);
  EXPECT_FALSE(bothWaited);
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), 0);  // both drove off: the level is won
  EXPECT_TRUE(GameController::WinStage());
}

TEST_F(PlayScene, ACarSwipedBehindACarWaitingAtTheRoadFollowsItOut) {
  // Car 1 leaves by the top road while car 0 drives out beside it, so car 0 waits at the border;
  // car 2, swiped up the same column, catches up with it there.
  StartOn({3, 9}, {{"car_1x2", {1, 1}}, {"car_1x2", {0, 1}}, {"car_1x2", {1, 6}}});
  MovableController* waiting = Car(0);
  MovableController* beside = Car(1);
  MovableController* behind = Car(2);
  beside->TryMove({0, -100});
  Run(6);
  waiting->TryMove({0, -100});
  ASSERT_TRUE(UntilStage(waiting, FinishStage::WAITING));
  for (int i = 0; i < 60 && !waiting->IsWaitingForOtherCarToPass(); ++i) Run(1);
  ASSERT_TRUE(waiting->IsWaitingForOtherCarToPass());
  behind->TryMove({0, -100});
  bool gaveWay = false, bounced = false;
  for (int i = 0; i < 600 && !GameController::WinStage(); ++i) {
    Run(1);
    if (behind->GetObject().ActiveSelf()) {
      gaveWay = gaveWay || behind->IsGivingWay();
      bounced = bounced || behind->IsCollisionMovement();
    }
  }
  EXPECT_TRUE(gaveWay);
  EXPECT_FALSE(bounced);
  EXPECT_TRUE(GameController::WinStage()) << ActiveCars() << " cars left";
}

TEST_F(PlayScene, AStandingCarTiltsWhenHitFromBehindAndHeadOnCarsDoNot) {
  StartOn({3, 8}, {{"car_1x2", {1, 6}}, {"car_1x2", {1, 2}}, {"car_1x2", {0, 6}}, {"car_1x2", {0, 2}, 180}});
  MovableController* back = Car(0);
  MovableController* front = Car(1);
  back->TryMove({0, -100});  // up into the standing car ahead
  engine::Transform& body = front->collidablePart->GetTransform();
  float tilt = 0;
  for (int i = 0; i < 120 && !back->IsCollisionMovement(); ++i) Run(1);
  ASSERT_TRUE(back->IsCollisionMovement());
  EXPECT_TRUE(front->IsTilting());
  EXPECT_FALSE(back->IsTilting());
  for (int i = 0; i < 20; ++i) {
    Run(1);
    tilt = std::max(tilt, engine::DeltaAngle(0, body.LocalEulerAngles().z));
  }
  EXPECT_NEAR(tilt, 8.f, 0.5f);  // a hit from behind tips it to (0, 90, +8)
  EXPECT_FALSE(front->IsTilting());
  EXPECT_NEAR(body.LocalEulerAngles().y, 90.f, 1e-3f);

  MovableController* up = Car(2);
  MovableController* down = Car(3);
  up->TryMove({0, -100});
  down->TryMove({0, 100});
  bool bothBounced = false;
  for (int i = 0; i < 180; ++i) {
    Run(1);
    EXPECT_FALSE(up->IsTilting());
    EXPECT_FALSE(down->IsTilting());
    bothBounced = bothBounced || (up->IsCollisionMovement() && down->IsCollisionMovement());
  }
  EXPECT_TRUE(bothBounced);
}

TEST_F(PlayScene, AnObstacleThatIsHitTipsAwayFromTheCarAndSettles) {
  StartOn({3, 6}, {{"car_1x2", {1, 4}}}, {{"cone_1x1", {1, 1}}});
  MovableController* car = Car(0);
  ObstacleController* cone = LevelObjectsSpawner::GetObstacle(0);
  engine::Transform& body = cone->collidablePart->GetTransform();
  car->TryMove({0, -100});  // up the lot into the cone
  for (int i = 0; i < 120 && !cone->IsTilting(); ++i) Run(1);
  ASSERT_TRUE(cone->IsTilting());
  float pitch = 0;
  for (int i = 0; i < 20; ++i) {
    Run(1);
    pitch = std::max(pitch, engine::DeltaAngle(0, body.LocalEulerAngles().x));
  }
  EXPECT_NEAR(pitch, 8.f, 0.5f);  // its top leans the way the car drove (+z)
  EXPECT_FALSE(cone->IsTilting());
  play_test::ExpectNear(body.LocalEulerAngles(), {0, 0, 0}, 1e-3f);
  // The car stopped on the cells in front of it.
  EXPECT_EQ(car->Position().z - car->Offset().z, 4.f);
}

TEST_F(PlayScene, HittingTheGrannyLosesTheLevelEightTenthsOfASecondLater) {
  auto kind = [](GridCell size) { return Tarnwick::FieldElement({}, 0.1f, 0.1f, size); };
  std::vector<std::shared_ptr<const ::MovableObject>> cars = {std::make_shared<::MovableObject>("car_1x2", 0, kind({1, 2}))};
  std::vector<std::shared_ptr<const ::Obstacle>> obstacles = {
      std::make_shared<::Obstacle>("granny_1x1", 7, kind({1, 1}))};
  levels_ = std::make_shared<Tarnwick::LevelDatabase>(std::move(cars), std::move(obstacles));
  StartOn({3, 6}, {{"car_1x2", {1, 4}}}, {{"granny_1x1", {1, 1}}}, true);
  MovableController* car = Car(0);
  ASSERT_EQ(LevelObjectsSpawner::GetObstacle(0)->GetObject().Tag(), "granny");
  car->TryMove({0, -100});
  for (int i = 0; i < 120 && !car->IsCollisionMovement(); ++i) Run(1);
  ASSERT_TRUE(car->IsCollisionMovement());
  RunSeconds(0.75f);
  EXPECT_FALSE(car->IsCollisionMovement());  // the bump played out
  EXPECT_EQ(car->GetTransform().LocalScale(), Vec3::One());
  RunSeconds(0.1f);
  EXPECT_NE(car->GetTransform().LocalScale(), Vec3::One());  // lost: the cars pop away
  // The game-over panel says why, on a level without a move limit.
  RunSeconds(1.1f);
  Tarnwick::UIController& ui = *Tarnwick::UIController::Instance();
  ASSERT_TRUE(ui.gameOverPanel->ActiveSelf());
  EXPECT_EQ(ui.gameOverTitle->GetText(), "MIND THE GRANNY!");
  EXPECT_EQ(Tarnwick::UIController::PanelsState()["gameOverTitle"], "MIND THE GRANNY!");
}

TEST_F(PlayScene, ACarDrivingThroughTheGrannysEmptyCellWhileSheWalksBackPassesFreely) {
  auto kind = [](GridCell size) { return Tarnwick::FieldElement({}, 0.1f, 0.1f, size); };
  std::vector<std::shared_ptr<const ::MovableObject>> cars = {std::make_shared<::MovableObject>("car_1x2", 0, kind({1, 2}))};
  // The shipped granny's round: she stands, walks two cells out, waits, and walks back in 3 s.
  const nlohmann::json patrol = nlohmann::json::parse(R"({"isMoving": true, "movement": [
      {"easeFunction": 0, "duration": 1.0, "position": [0, 0, 0], "isInteractable": true},
      {"easeFunction": 15, "duration": 1.0, "position": [0, 0, -2], "isInteractable": false},
      {"easeFunction": 0, "duration": 0.5, "position": [0, 0, -2], "isInteractable": false},
      {"easeFunction": 15, "duration": 3.0, "position": [0, 0, 0], "isInteractable": true}]})");
  std::vector<std::shared_ptr<const ::Obstacle>> obstacles = {
      std::make_shared<::Obstacle>("granny_1x1", 7, kind({1, 1}), patrol)};
  levels_ = std::make_shared<Tarnwick::LevelDatabase>(std::move(cars), std::move(obstacles));
  // She walks out over the top edge; the car across row 1 points at her cell.
  StartOn({5, 6}, {{"car_1x2", {1, 1}, 90}}, {{"granny_1x1", {2, 1}, 180}});
  ObstacleController* granny = LevelObjectsSpawner::GetObstacle(0);
  const engine::Transform& walker = granny->movablePart->GetTransform();
  // Wait until she has turned and is on her way back, still far from her cell.
  bool out = false;
  for (int i = 0; i < 60 * 6; ++i) {
    out |= walker.LocalPosition().z < -1.99f;
    if (out && walker.LocalPosition().z > -1.8f) break;
    Run(1);
  }
  ASSERT_TRUE(out);
  ASSERT_LT(walker.LocalPosition().z, -1.2f);
  Car(0)->TryMove({-100, 0});  // the finger went right
  RunSeconds(3);
  EXPECT_TRUE(GameController::WinStage()) << "the car drove through and left; nothing was hit";
}

TEST_F(PlayScene, AnObstacleAtYawNinetyFiresTheTriggerOfTheSideItWasHitOn) {
  StartOn({4, 6}, {{"car_1x2", {0, 0}}});
  ObstacleController* police = play_test::PlaceObstacle("police_car_1x2", {1, 2}, {2, 3}, 90, {4, 6});
  engine::Animator& animator = *police->GetObject().GetComponent<engine::Animator>();
  struct Case {
    Vec3 direction;
    const char* trigger;
  };
  const Case cases[] = {{{1, 0, 0}, "Collided 180 Degrees Trigger"},
                        {{-1, 0, 0}, "Collided Trigger"},
                        {{0, 0, -1}, "Collided 90 Degrees Trigger"},
                        {{0, 0, 1}, "Collided 270 Degrees Trigger"}};
  for (const Case& c : cases) {
    police->Collide(c.direction);
    EXPECT_TRUE(animator.IsTriggerSet(engine::Animator::StringToHash(c.trigger))) << c.trigger;
    EXPECT_TRUE(police->IsTilting());
    RunSeconds(0.5f);
    EXPECT_FALSE(police->IsTilting());
  }
}

TEST_F(PlayScene, CoinsRainOverTheFourRoadsInTurnAndFallOntoTheFloor) {
  StartOn({5, 7}, {{"car_1x2", {0, 0}}});
  engine::Random::Seed(11);
  CoinsRain::RainCoins(6);
  const float altitude = CameraController::Position().y - 10.f;
  std::vector<engine::SceneObject*> coins;
  for (engine::SceneObject* o : Tarnwick::PoolManager::GetPool("coins").Objects())
    if (o->ActiveSelf()) coins.push_back(o);
  ASSERT_EQ(coins.size(), 6u);

  // The draws per coin, in order: speed, x, height, z, then the rotation.
  engine::Random::Seed(11);
  const float W = 5, H = 7;
  struct Band {
    float x0, x1, z0, z1;
  } bands[] = {{-3, 2, -3, H + 3}, {-3, W + 3, H - 2, H + 3}, {W - 2, W + 3, -3, H + 3}, {-3, W + 3, -3, 2}};
  for (int i = 0; i < 6; ++i) {
    engine::Random::Value();
    const Band& b = bands[i % 4];
    const float x = engine::Random::Range(b.x0, b.x1), h = engine::Random::Value(), z = engine::Random::Range(b.z0, b.z1);
    for (int k = 0; k < 4; ++k) engine::Random::Value();
    play_test::ExpectNear(coins[static_cast<size_t>(i)]->GetTransform().Position(), {x, altitude + 20 * h, z});
  }
  RunSeconds(3.f);
  for (engine::SceneObject* o : coins) {
    Coin* coin = o->GetComponent<Coin>();
    EXPECT_TRUE(coin->collided || !o->ActiveSelf()) << "a coin fell through the floor";
  }
}

TEST_F(PlayScene, ACoinThatNeverReachesTheGatherPointIsCountedAfterTwoSecondsOfPull) {
  StartOn({4, 6}, {{"car_1x2", {0, 0}}});
  EnvironmentController* environment = LevelController::Environment();
  ASSERT_NE(environment, nullptr);
  environment->winAmountOfCoins = 5;
  Coin* coin = Tarnwick::PoolManager::TakeObject(Tarnwick::PoolManager::GetPool("coins"))->GetComponent<Coin>();
  coin->Init({}, {-30, 0.5f, -30}, Quat::Identity());
  coin->coinRigidbody->SetKinematic(true);  // held where it is: the pull cannot bring it in

  engine::SceneObject* gather = environment->coinsGatherTrigger;
  ASSERT_NE(gather, nullptr);
  engine::Collider& trigger = *gather->GetComponent<engine::Collider>();
  coin->OnTriggerEnter(trigger);  // not landed yet: not collected
  EXPECT_FALSE(coin->IsDisappearing());

  engine::Contact floor;
  floor.object = engine::SceneObject::FindWithTag("Floor");
  ASSERT_NE(floor.object, nullptr);
  coin->OnContactEnter(floor);
  coin->OnContactEnter(floor);  // bouncing again starts no second pull
  RunSeconds(0.65f);
  EXPECT_FALSE(coin->forceEnabled);
  RunSeconds(0.1f);
  EXPECT_TRUE(coin->forceEnabled);
  const int before = environment->collectedAmount;
  RunSeconds(2.0f);
  EXPECT_TRUE(coin->IsDisappearing());
  RunSeconds(0.2f);
  EXPECT_EQ(environment->collectedAmount, before + 1);
  EXPECT_FALSE(coin->GetObject().ActiveSelf());
  // Once gone it counts no more, whatever touches it.
  coin->OnTriggerEnter(trigger);
  RunSeconds(0.3f);
  EXPECT_EQ(environment->collectedAmount, before + 1);
}

TEST_F(PlayScene, LiftingTheFingerOverAPropTapsItEvenWhileInputIsOff) {
  StartOn({4, 6}, {{"car_1x2", {0, 0}}});
  RunSeconds(2.5f);  // past the tap windows that start when the props are made
  UITouchHandler::SetEnabled(false);
  engine::Camera* camera = CameraController::MainCamera();
  int props = 0, tapped = 0;
  for (const auto& o : engine::SceneObject::All()) {
    auto* prop = o->GetComponent<EnvironmentProp>();
    if (!prop || !o->ActiveInHierarchy()) continue;
    ++props;
    // Look straight at the prop and lift a finger over it.
    const Vec3 centre = o->GetTransform().TransformPoint(o->GetComponent<engine::BoxCollider>()->Center());
    camera->GetTransform().LookAt(centre);
    const Vec3 s = camera->WorldToScreenPoint(centre);
    Down({s.x, s.y});
    Up({s.x, s.y});
    if (auto* light = dynamic_cast<TrafficLight*>(prop)) tapped += light->lastTimeTap > 2.f;
    if (auto* sign = dynamic_cast<ArrowSign*>(prop)) tapped += sign->arrowState == 1;
    if (auto* sign = dynamic_cast<BuildingSign*>(prop)) tapped += sign->hasFallen;
  }
  EXPECT_GT(props, 0);
  EXPECT_EQ(tapped, props);
}

namespace {

// The shipped scene with its interface and tutorial, on the first level of the shipped database.
class FirstLevel : public PlayScene {
 protected:
  void StartShipped() {
    content::BuildPuzzleObjects(content::PuzzleLevels(), content::PuzzleConfigurations());
    content::BuildPuzzleInterface();
    Run(1);
    Play();
    UITouchHandler::SetEnabled(true);
  }
};

Vec2 FingerPath(TutorialInfo::SwipeDirection d) {
  switch (d) {
    case TutorialInfo::SwipeDirection::Left: return {-150, 0};
    case TutorialInfo::SwipeDirection::Top: return {0, 150};
    case TutorialInfo::SwipeDirection::Right: return {150, 0};
    case TutorialInfo::SwipeDirection::Down: return {0, -150};
  }
  return {};
}

}  // namespace

TEST_F(FirstLevel, ASwipeTheTutorialRejectsKeepsThePressArmedForTheRightOne) {
  StartShipped();
  ASSERT_EQ(GameController::ActualLevelId(), 0);
  // The level controller starts the tutorial a second after play begins.
  if (!TutorialController::Active()) TutorialController::Init(LevelController::CurrentLevel());
  ASSERT_TRUE(TutorialController::Active());
  const int step = TutorialController::CurrentStepId();
  const TutorialController::TutorialStep& s = TutorialController::Steps()[static_cast<size_t>(step)];
  MovableController* car = s.movable.Get();
  ASSERT_NE(car, nullptr);
  const Vec2 right = FingerPath(s.direction);
  const Vec2 from = ScreenOf(car->Position());

  Down(from);
  MoveTo(from - right);  // the opposite way: rejected
  Run(5);
  EXPECT_FALSE(car->IsMoving());
  MoveTo(from);
  MoveTo(from + right);  // the same press, now the way the tutorial asks
  EXPECT_TRUE(car->IsMoving());
  Up(from + right);
  EXPECT_NE(TutorialController::CurrentStepId(), step);
  // The first swipe of the first level sets the start hints down for good.
  EXPECT_EQ(engine::Prefs::GetInt("StartTutorial"), 2);
  EXPECT_EQ(MovableController::startTut, 1);
}

TEST_F(PlayScene, ASmallLevelIsWonBySwipingEveryCarOutAndTheNextTapPaysTheReward) {
  StartOn({3, 5}, {{"car_1x2", {0, 1}}, {"car_1x2", {2, 2}, 180}});
  const int coinsBefore = GameController::CoinsCount();
  Swipe(Car(0), {0, 150});
  Swipe(Car(1), {0, -150});
  for (int i = 0; i < 600 && !GameController::WinStage(); ++i) Run(1);
  ASSERT_TRUE(GameController::WinStage());
  EnvironmentController* environment = LevelController::Environment();
  EXPECT_EQ(environment->winAmountOfCoins, 14);  // two cars on an even level

  // The coins rain, land, fly in and are counted; then the win panel lets input back on.
  for (int i = 0; i < 900 && !(environment->collectedAmount == 14 && UITouchHandler::Enabled()); ++i) Run(1);
  ASSERT_EQ(environment->collectedAmount, 14);
  ASSERT_TRUE(UITouchHandler::Enabled());
  EXPECT_EQ(GameController::CoinsCount(), coinsBefore);  // nothing paid before the tap

  // A tap beside the panel's world-space button collects the coins and goes on to the next level.
  Down({100, 1700});
  Up({100, 1700});
  EXPECT_EQ(GameController::CoinsCount(), coinsBefore + 14);
  EXPECT_FALSE(GameController::WinStage());
  RunSeconds(2.f);
  EXPECT_EQ(LevelController::CurrentLevel()->Size(), GridCell(3, 4));  // the next level of the database
}

// The top coin counter counts the coins of a win up as each one lands and ends on the balance the
// tap saves, never above it; paid before the rain is over, it shows the saved balance at once.
TEST_F(PlayScene, TheTopCoinCounterCountsTheWinsCoinsUpAsTheyLand) {
  StartOn({3, 5}, {{"car_1x2", {0, 1}}, {"car_1x2", {2, 2}, 180}}, {}, true);
  GameController::SetCoinsCount(40);
  Run(1);
  engine::ui::Text* counter = Tarnwick::UIController::GameUI()->coinsAmountText.Get();
  ASSERT_NE(counter, nullptr);
  auto shown = [counter] { return std::stoi(counter->GetText()); };
  EXPECT_EQ(shown(), 40);
  Swipe(Car(0), {0, 150});
  Swipe(Car(1), {0, -150});
  for (int i = 0; i < 600 && !GameController::WinStage(); ++i) Run(1);
  ASSERT_TRUE(GameController::WinStage());
  EnvironmentController* environment = LevelController::Environment();
  ASSERT_EQ(environment->winAmountOfCoins, 14);

  // Frame by frame: the counter follows the landed coins (a frame behind at most), one at a time.
  std::vector<int> steps;
  for (int i = 0; i < 900 && !(environment->collectedAmount == 14 && UITouchHandler::Enabled()); ++i) {
    const int landedBefore = environment->collectedAmount, before = shown();
    Run(1);
    ASSERT_GE(shown(), 40 + landedBefore);
    ASSERT_LE(shown(), 40 + environment->collectedAmount);
    if (shown() != before) steps.push_back(shown() - before);
  }
  Run(1);
  EXPECT_EQ(shown(), 54);
  EXPECT_GE(steps.size(), 7u) << "counted up as the coins landed, not in one jump";
  for (int step : steps) EXPECT_GT(step, 0);
  EXPECT_EQ(GameController::CoinsCount(), 40) << "nothing paid before the tap";
  const Vec2 lot = ScreenOf({1.5f, 0, 1.5f});
  Down(lot);
  Up(lot);
  EXPECT_EQ(GameController::CoinsCount(), 54);
  EXPECT_EQ(engine::Prefs::GetInt("settings_CoinsCountID"), 54);
  EXPECT_EQ(shown(), 54) << "the saved balance, the landed coins not counted twice";

  // The next level, skipped: its coins rain, and the win is paid while they still land.
  RunSeconds(2.f);
  GameController::SkipLevel();
  environment = LevelController::Environment();
  for (int i = 0; i < 900 && environment->collectedAmount < 3; ++i) Run(1);
  ASSERT_TRUE(GameController::WinStage());
  ASSERT_GE(environment->collectedAmount, 3);
  ASSERT_LT(environment->collectedAmount, environment->winAmountOfCoins);
  const int saved = 54 + environment->winAmountOfCoins;
  environment->GetX3Click();
  Run(1);
  EXPECT_EQ(GameController::CoinsCount(), saved);
  for (int i = 0; i < 240; ++i) {
    ASSERT_EQ(shown(), saved) << "frame " << i;
    Run(1);
  }
}

TEST_F(PlayScene, TheWinPanelsButtonFiresWhenLiftedOverItAndTheTapIsTheButtonsAlone) {
  StartOn({3, 5}, {{"car_1x2", {0, 1}}});
  const int coinsBefore = GameController::CoinsCount();
  const int levelBefore = GameController::CurrentLevelId();
  Swipe(Car(0), {0, 150});
  for (int i = 0; i < 600 && !GameController::WinStage(); ++i) Run(1);
  ASSERT_TRUE(GameController::WinStage());
  EnvironmentController* environment = LevelController::Environment();
  for (int i = 0; i < 900 && !(environment->collectedAmount == 14 && UITouchHandler::Enabled()); ++i) Run(1);
  ASSERT_TRUE(UITouchHandler::Enabled());

  engine::SceneObject* button = engine::SceneObject::Find("GetX3Click");
  ASSERT_NE(button, nullptr);
  const Vec3 centre = button->GetTransform().Position();
  const Vec2 at = ScreenOf(centre);
  engine::RaycastHit hit;
  const engine::Ray ray = CameraController::MainCamera()->ScreenPointToRay(at);
  ASSERT_TRUE(engine::Physics::Raycast(ray.origin, ray.direction, engine::kInfinity, engine::LayerMask(10), &hit));
  ASSERT_EQ(hit.object, button);
  auto* collect = button->GetComponent<engine::ui::Button>();
  ASSERT_NE(collect, nullptr);

  // Held, it looks held and does nothing yet; a finger that slides off before it lifts cancels it.
  const Vec2 off = at + Vec2{0, 400};
  ASSERT_FALSE(engine::Physics::Raycast(CameraController::MainCamera()->ScreenPointToRay(off).origin,
                                        CameraController::MainCamera()->ScreenPointToRay(off).direction,
                                        engine::kInfinity, engine::LayerMask(10), &hit));
  Down(at);
  EXPECT_TRUE(collect->IsPressed());
  EXPECT_EQ(GameController::CoinsCount(), coinsBefore);
  EXPECT_TRUE(GameController::WinStage());
  MoveTo(off);
  Up(off);
  EXPECT_FALSE(collect->IsPressed());
  EXPECT_EQ(GameController::CoinsCount(), coinsBefore);
  EXPECT_TRUE(GameController::WinStage()) << "a finger slid off the button fires nothing";

  // Lifted over it, the button pays and goes on once; the tap neither collects again nor skips a
  // level, and a second finger lifted over it afterwards pays nothing more.
  Down(at);
  Up(at);
  EXPECT_FALSE(collect->IsPressed());
  EXPECT_EQ(GameController::CoinsCount(), coinsBefore + 14);
  EXPECT_EQ(GameController::CurrentLevelId(), levelBefore + 1);
  Down(at);
  Up(at);
  EXPECT_EQ(GameController::CoinsCount(), coinsBefore + 14);
  EXPECT_EQ(GameController::CurrentLevelId(), levelBefore + 1);
}

// A car standing at yaw 180 is the same box as one at yaw 0: hit on its side by the same
// crosswise car it must tip the same way in the world (a yaw read back as 180.000015 once
// flipped it).
TEST_F(PlayScene, ACarHitOnItsSideTipsTheSameWayAtYawZeroAndOneEighty) {
  StartOn({6, 9}, {{"car_1x2", {0, 1}, 90}, {"car_1x2", {3, 1}, 0}, {"car_1x2", {0, 6}, 90}, {"car_1x2", {3, 6}, 180}});
  Car(0)->TryMove({0, -100});
  Car(2)->TryMove({0, -100});
  float lean[2] = {0, 0};
  bool tilted[2] = {false, false};
  for (int i = 0; i < 240; ++i) {
    Run(1);
    for (int k = 0; k < 2; ++k) {
      MovableController* standing = Car(1 + 2 * k);
      tilted[k] = tilted[k] || standing->IsTilting();
      const float x = standing->collidablePart->GetTransform().Up().x;
      if (std::fabs(x) > std::fabs(lean[k])) lean[k] = x;
    }
  }
  ASSERT_TRUE(tilted[0] && tilted[1]);
  EXPECT_GT(std::fabs(lean[0]), 0.05f);
  EXPECT_NEAR(lean[1], lean[0], 0.02f);
}

// Under these draws a coin used to land on the win panel's button, lying flat on the lot, and stay
// there uncounted, so the win never ended. Coins now pass through everything but the floor.
class PlaySceneCoinDraws : public PlayScene, public ::testing::WithParamInterface<uint64_t> {};

TEST_P(PlaySceneCoinDraws, EveryRainedCoinIsCountedWhereverItFalls) {
  engine::Random::Seed(GetParam());
  StartOn({3, 5}, {{"car_1x2", {0, 1}}, {"car_1x2", {2, 2}, 180}});
  Swipe(Car(0), {0, 150});
  Swipe(Car(1), {0, -150});
  for (int i = 0; i < 600 && !GameController::WinStage(); ++i) Run(1);
  ASSERT_TRUE(GameController::WinStage());
  EnvironmentController* environment = LevelController::Environment();
  for (int i = 0; i < 900 && environment->collectedAmount < 14; ++i) Run(1);
  EXPECT_EQ(environment->collectedAmount, 14);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlaySceneCoinDraws, ::testing::Values(21u, 241u));
