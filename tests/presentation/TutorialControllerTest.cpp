// The tutorial on a running puzzle level: which cars take swipes, how a swipe is read, the steps,
// the pointer's path, and the start hint's preference.
#include "src/puzzle/presentation/TutorialController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "GameSceneFixture.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Input.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"

using Direction = TutorialInfo::SwipeDirection;
using Tarnwick::UIController;

namespace {

// The delta is press minus current, so its signs run against the finger: moving from x 100 to x 20
// gives 80 and reads as Left. The axis with the larger size decides, and a tie goes to the
// vertical one, so {60, 60} reads as Down. A zero delta still gives a direction, Top.
TEST(TutorialSwipe, DirectionsReadFromPressMinusCurrent) {
  struct Case {
    Vec2 delta;
    Direction read;
  };
  const Case cases[] = {
      {{80, 10}, Direction::Left},   {{-80, 10}, Direction::Right}, {{10, 80}, Direction::Down},
      {{10, -80}, Direction::Top},   {{60, 60}, Direction::Down},   {{-60, -60}, Direction::Top},
      {{60, -60}, Direction::Top},   {{0, 0}, Direction::Top},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TutorialController::DirectionOf(c.delta), c.read) << c.delta.x << ", " << c.delta.y;
}

// Shortcuts for the tutorial tests. They go through the controller's instance, so they are for use
// after Open().
class Tutorial : public PuzzleScene {
 protected:
  static TutorialController& Tut() { return *TutorialController::Instance(); }
  // Builds the expected list with a single car free: Only(1, 3) gives false, true, false. The
  // index is not checked, so car must be at least 0 and below count.
  static std::vector<bool> Only(int car, int count) {
    std::vector<bool> v(static_cast<size_t>(count), false);
    v[static_cast<size_t>(car)] = true;
    return v;
  }
  static Vec2 PointerAt() { return TutorialController::PointerImage()->Rect()->AnchoredPosition(); }
};

// The replay button is brought into view first, so its x of 0 at the end shows that Init() did not
// hide it. On a level with a tutorial the same call sends it to 200.
TEST_F(Tutorial, ALevelWithoutTutorialLeavesEveryCarAndButtonAlone) {
  Open(5);
  Play();
  UIController::SetReplayButtonVisibility(true);
  Run(0.6f);
  TutorialController::Init(LevelController::CurrentLevel());
  Run(0.6f);
  EXPECT_FALSE(TutorialController::Active());
  EXPECT_EQ(TutorialController::CurrentStepId(), -1);
  EXPECT_FALSE(TutorialController::TutorialCanvas()->Enabled());
  EXPECT_FALSE(Tut().firstStepHint->ActiveSelf());
  for (bool interactable : Interactable()) EXPECT_TRUE(interactable);
  EXPECT_FLOAT_EQ(engine::ui::RectOf(Game().replayButton->GetObject())->AnchoredPosition().x, 0.f);
}

// Drives a two-step tutorial with NextStep() instead of swipes, and checks after each stage which
// cars may be moved.
TEST_F(Tutorial, StepsLetOnlyTheirCarMoveAndFreeTheCarsAfterTheLastFade) {
  Open(0);
  Play();
  TutorialController::Init(LevelController::CurrentLevel());
  ASSERT_TRUE(TutorialController::Active());
  const TutorialInfo& info = *TutorialController::Tutorial();
  ASSERT_EQ(info.StepsCount(), 2);
  const int cars = LevelObjectsSpawner::MovablesCount();
  EXPECT_TRUE(TutorialController::TutorialCanvas()->Enabled());
  EXPECT_EQ(Interactable(), Only(info.GetStep(0).CarId(), cars));

  // A swipe the other way is refused and changes nothing.
  const Vec2 right{-120, 0}, left{120, 0};
  // The two names follow the finger, and press minus current makes a move to the right negative in
  // x. A right swipe is wrong for a step taught as Left, Top or Down; for Right the left swipe is
  // used.
  const Vec2 wrong = info.GetStep(0).Direction() == Direction::Right ? left : right;
  EXPECT_FALSE(TutorialController::Approve(wrong));
  Run(1);
  EXPECT_EQ(TutorialController::CurrentStepId(), 0);

  EXPECT_TRUE(Tut().firstStepHint->ActiveSelf()) << "the first step is said in words too";
  TutorialController::NextStep();
  EXPECT_EQ(TutorialController::CurrentStepId(), 1);
  EXPECT_FALSE(Tut().firstStepHint->ActiveSelf());
  Run(0.6f);
  EXPECT_EQ(Interactable(), Only(info.GetStep(1).CarId(), cars));

  // The last step ends the tutorial at once, but its car stays the only free one and the canvas
  // stays on until the pointer has faded. That happens between 0.4 and 0.6 seconds later.
  TutorialController::NextStep();
  EXPECT_FALSE(TutorialController::Active());
  EXPECT_EQ(TutorialController::CurrentStepId(), -1);
  Run(0.4f);
  EXPECT_EQ(Interactable(), Only(info.GetStep(1).CarId(), cars)) << "the pointer is still fading";
  EXPECT_TRUE(TutorialController::TutorialCanvas()->Enabled());
  Run(0.2f);
  for (bool interactable : Interactable()) EXPECT_TRUE(interactable);
  EXPECT_FALSE(TutorialController::TutorialCanvas()->Enabled());
}

// Both buttons are slid into view before Init(), so the hidden places 200 and -200 must come from
// the tutorial's start.
TEST_F(Tutorial, StartingHidesTheReplayAndSkipButtons) {
  Open(0);
  Play();
  UIController::SetReplayButtonVisibility(true);
  UIController::SetSkipButtonVisibility(true);
  Run(0.6f);
  TutorialController::Init(LevelController::CurrentLevel());
  Run(0.6f);
  EXPECT_FLOAT_EQ(engine::ui::RectOf(Game().replayButton->GetObject())->AnchoredPosition().x, 200.f);
  EXPECT_FLOAT_EQ(engine::ui::RectOf(Game().skipButton->GetObject())->AnchoredPosition().x, -200.f);
}

// Keeps the furthest right the button gets over 150 frames, because its last place alone would
// miss one that slid in and out again. It must stay at -200 with a tutorial and reach 0 without
// one.
TEST_F(Tutorial, TheSkipButtonNeverSlidesInOnATutorialLevel) {
  // Level 0 has a tutorial, level 5 none; the skip button starts out of the screen.
  for (auto [level, tutorial] : {std::pair{0, true}, {5, false}}) {
    Open(level);
    ASSERT_EQ(TutorialController::HasTutorial(LevelController::CurrentLevel()), tutorial) << level;
    GameController::StartGame();
    // Lies left of the hidden place at -200, so the first frame replaces it.
    float mostX = -1000;
    for (int frame = 0; frame < 150; ++frame) {
      engine::Engine::Get().RunFrames(1);
      mostX = std::max(mostX, engine::ui::RectOf(Game().skipButton->GetObject())->AnchoredPosition().x);
    }
    EXPECT_FLOAT_EQ(mostX, tutorial ? -200.f : 0.f) << level;
  }
}

// The same car is taught Left and then Right. Its front and back do not change places, so one of
// the two directions must run against them, and passing both shows that the path is swapped.
TEST_F(Tutorial, ThePointerMovesTheWayTheFingerMust) {
  Open(0);
  Play();
  // Step through both directions on the same car: the path swaps when it runs against them.
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  MovableController* car = LevelObjectsSpawner::GetCar(0);
  ASSERT_TRUE(car);
  engine::Camera* camera = CameraController::MainCamera();
  const float frontX = camera->WorldToScreenPoint(car->ForwardPosition()).x;
  const float backX = camera->WorldToScreenPoint(car->BackPosition()).x;
  // If both ends stood at the same x, the car would have no left or right end on the screen and
  // the comparisons below would mean nothing.
  ASSERT_NE(frontX, backX);
  for (Direction d : {Direction::Left, Direction::Right}) {
    // A tutorial with one step, car 0 swiped in direction d. It replaces the database before
    // Init() so that this is the tutorial that starts.
    auto db = std::make_shared<TutorialDatabase>(std::vector<TutorialInfo>{TutorialInfo(level, {{0, d}})});
    Tut().database = db;
    TutorialController::Init(level);
    Run(0.05f);
    const Vec2 start = PointerAt();
    Run(0.5f + 1.5f);
    const Vec2 end = PointerAt();
    if (d == Direction::Left) EXPECT_LT(end.x, start.x);
    else EXPECT_GT(end.x, start.x);
    // It shows the swipe again and again.
    Run(2.f);
    // The first reading was taken 0.05 seconds after Init() and this one at 4.05, so the pointer
    // has come back to where it began.
    EXPECT_FLOAT_EQ(PointerAt().x, start.x);
  }
}

// A screen point keeps its share of each side: 540 of 1080 pixels is half the canvas width, and
// 480 of 1920 a quarter of its height.
TEST_F(Tutorial, CanvasPositionsScaleWithTheCanvas) {
  Open(0);
  const Vec2 size = TutorialController::TutorialCanvasRect()->Size();
  const Vec2 p = TutorialController::ScreenToCanvasPosition({540, 480});
  EXPECT_FLOAT_EQ(p.x, 540.f / 1080.f * size.x);
  EXPECT_FLOAT_EQ(p.y, 480.f / 1920.f * size.y);
}

// Opening level 3 leaves the preference at 2, while opening level 0 sets it back to 0.
TEST_F(Tutorial, ANewGameOnTheFirstLevelShowsTheStartHintAgain) {
  engine::Prefs::SetInt(TutorialController::kStartTutorialKey, 2);
  Open(3);
  EXPECT_EQ(engine::Prefs::GetInt(TutorialController::kStartTutorialKey), 2);
  Open(0);
  EXPECT_EQ(engine::Prefs::GetInt(TutorialController::kStartTutorialKey), 0);

  // While it reads 1 the hints come back every frame.
  engine::Prefs::SetInt(TutorialController::kStartTutorialKey, 1);
  // Hidden by hand, so only the next frame can have turned it on again.
  Tut().startTut->SetActive(false);
  Frame();
  EXPECT_TRUE(Tut().startTut->ActiveSelf());
  EXPECT_TRUE(Tut().inGameTut->ActiveSelf());
}

}  // namespace

namespace {

// BlueCar at k 0 hides the first hint and GreenCar the second. At k 1 either hides both, but only
// BlueCar hides the in-game hint as well. These four set the preference to 2; Truck, and BlueCar
// at k 2, change nothing.
TEST_F(Tutorial, FirstLevelHintsFollowTheCarsSwiped) {
  Open(0);
  struct Case {
    const char* model;
    int k;
    bool hint0, hint1, inGame;
    int startTutorial;  // the preference afterwards
  };
  // Every case starts from both hints shown, the in-game hint on and the preference at 1.
  const Case cases[] = {
      {"BlueCar", 0, false, true, true, 2},  {"BlueCar", 1, false, false, false, 2},
      {"GreenCar", 0, true, false, true, 2}, {"GreenCar", 1, false, false, true, 2},
      {"Truck", 0, true, true, true, 1},     {"BlueCar", 2, true, true, true, 1},
  };
  engine::Transform& start = Tut().startTut->GetTransform();
  // The hints are reached by their place among the children, so their order in the scene matters
  // and two must exist.
  ASSERT_GE(start.Children().size(), 2u);
  for (const Case& c : cases) {
    engine::Prefs::SetInt(TutorialController::kStartTutorialKey, 1);
    for (int i : {0, 1}) start.Children()[static_cast<size_t>(i)]->Object().SetActive(true);
    Tut().inGameTut->SetActive(true);
    TutorialController::UpdateFirstLevelHints(c.model, c.k);
    const std::string what = std::string(c.model) + " k=" + std::to_string(c.k);
    EXPECT_EQ(start.Children()[0]->Object().ActiveSelf(), c.hint0) << what;
    EXPECT_EQ(start.Children()[1]->Object().ActiveSelf(), c.hint1) << what;
    EXPECT_EQ(Tut().inGameTut->ActiveSelf(), c.inGame) << what;
    EXPECT_EQ(engine::Prefs::GetInt(TutorialController::kStartTutorialKey), c.startTutorial) << what;
  }
}

}  // namespace

namespace {

using engine::Input;
using engine::PointerEventKind;

// Moves the cars with queued pointer events instead of calling NextStep(), so reading a swipe,
// approving it and moving the car are tested together.
class TutorialInput : public Tutorial {
 protected:
  static Vec2 ScreenOf(const MovableController& car) {
    const Vec3 s = CameraController::MainCamera()->WorldToScreenPoint(car.Position());
    return {s.x, s.y};
  }
  // A finger pressed on the car and dragged 150 pixels the given way over a few frames.
  static void Swipe(const MovableController& car, Direction d) {
    // Screen y grows upwards, so Top is +y. This is the way the finger goes, opposite in sign to
    // the press-minus-current delta: a Left swipe ends at x -150, which is read as a delta of 150.
    const Vec2 way = d == Direction::Left ? Vec2{-1, 0} : d == Direction::Right ? Vec2{1, 0}
                   : d == Direction::Top  ? Vec2{0, 1}  : Vec2{0, -1};
    // Taken once before the press, so the drag keeps its course even if the car starts to move
    // under the finger.
    const Vec2 from = ScreenOf(car);
    Input::QueuePointer(PointerEventKind::Down, from);
    Frame();
    // The drag grows by 30 pixels a frame, from 30 to 150, with a frame after each move so that
    // the game sees a drag and not one jump.
    for (int i = 1; i <= 5; ++i) {
      Input::QueuePointer(PointerEventKind::Move, from + way * (30.f * static_cast<float>(i)));
      Frame();
    }
    Input::QueuePointer(PointerEventKind::Up, from + way * 150.f);
    Frame();
  }
  // Relies on opposite directions standing two apart in the enum: value 1 gives 3, and 3 gives (3
  // + 2) % 4 = 1. Reordering or adding values would break it.
  static Direction Opposite(Direction d) { return static_cast<Direction>((static_cast<int>(d) + 2) % 4); }
};

TEST_F(TutorialInput, OnlyTheTaughtCarMovesAndOnlyTheTaughtWay) {
  Open(0);
  Play();
  Run(1.2f);  // input comes back and the tutorial starts a second after play starts
  // The tutorial may already have started by itself during the wait, and it is started here only
  // if it has not.
  if (!TutorialController::Active()) TutorialController::Init(LevelController::CurrentLevel());
  UITouchHandler::SetEnabled(true);
  ASSERT_TRUE(TutorialController::Active());
  const TutorialInfo& info = *TutorialController::Tutorial();
  const int taught = info.GetStep(0).CarId();
  const Direction way = info.GetStep(0).Direction();
  MovableController* car = LevelObjectsSpawner::GetCar(taught);
  MovableController* other = LevelObjectsSpawner::GetCar(taught == 0 ? 1 : 0);
  ASSERT_TRUE(car && other);

  // Each refused swipe has one thing wrong: first the car with the right direction, then the
  // direction with the right car. The step must still be 0 after both.
  Swipe(*other, way);
  EXPECT_FALSE(other->IsMoving()) << "a car the step does not teach";
  Swipe(*car, Opposite(way));
  EXPECT_FALSE(car->IsMoving()) << "the taught car the wrong way";
  EXPECT_EQ(TutorialController::CurrentStepId(), 0);
  Swipe(*car, way);
  EXPECT_TRUE(car->IsMoving());
  EXPECT_EQ(TutorialController::CurrentStepId(), 1);

  // The last step ends the tutorial.
  Run(0.6f);
  // Fetched while the tutorial is still running, since the swipe below ends it.
  MovableController* second = TutorialController::Steps()[1].movable.Get();
  ASSERT_TRUE(second);
  Swipe(*second, info.GetStep(1).Direction());
  EXPECT_TRUE(second->IsMoving());
  EXPECT_FALSE(TutorialController::Active());
}

// Level 5 has no tutorial of its own, so it is given one with a single step, which makes the first
// swipe also the last. The other car is still locked 0.3 seconds after the swipe and free by 0.6.
TEST_F(TutorialInput, AfterTheLastSwipeTheCarsAreFreeOnceThePointerHasFaded) {
  Open(5);
  Play();
  Run(1.2f);
  UITouchHandler::SetEnabled(true);
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  ASSERT_GE(LevelObjectsSpawner::MovablesCount(), 3);
  Tut().database = std::make_shared<TutorialDatabase>(std::vector<TutorialInfo>{TutorialInfo(level, {{0, Direction::Top}})});
  TutorialController::Init(level);
  MovableController* taught = LevelObjectsSpawner::GetCar(0);
  MovableController* other = LevelObjectsSpawner::GetCar(1);
  Swipe(*taught, Direction::Top);
  EXPECT_TRUE(taught->IsMoving());
  EXPECT_FALSE(TutorialController::Active());
  Run(0.3f);
  EXPECT_FALSE(other->IsInteractable()) << "the pointer is still fading";
  Run(0.3f);
  EXPECT_TRUE(other->IsInteractable());
}

}  // namespace

namespace {

// Only the overlays whose flags are set appear, so the policeman hint stays hidden. The chick hint
// is still up after 4.5 seconds and gone by 5.5, and applying the same overlays again brings it
// back at once.
TEST_F(Tutorial, ALevelsHintShowsForAWhileAndHidesItself) {
  Open(2);
  LevelOverlays overlays;
  overlays.inGameTut = overlays.chickTut = true;
  UIController::ApplyLevelOverlays(overlays);
  EXPECT_TRUE(Tut().inGameTut->ActiveSelf());
  EXPECT_TRUE(Tut().chickTut->ActiveSelf());
  EXPECT_FALSE(Tut().policemanTut->ActiveSelf());
  Run(4.5f);
  EXPECT_TRUE(Tut().chickTut->ActiveSelf());
  Run(1);
  EXPECT_FALSE(Tut().chickTut->ActiveSelf());
  UIController::ApplyLevelOverlays(overlays);  // a replay shows it again
  EXPECT_TRUE(Tut().chickTut->ActiveSelf());
}

}  // namespace
