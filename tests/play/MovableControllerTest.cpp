// Cars on a small lot: which way a swipe sends them, how they drive, and how a contact puts them
// back on whole cells with a bump.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Physics.h"
#include "engine/Render.h"
#include "tests/play/PlayFixture.h"

using namespace play_test;
using engine::Engine;

namespace {

class CarMovement : public PlayTest {};

struct SwipeCase {
  int angle;
  Vec2 delta;  // press position minus finger position
  Vec3 direction;
  bool backwards;
};

void Step(int fixedSteps) {
  for (int i = 0; i < fixedSteps; ++i) Engine::Get().Frame(engine::Time::kFixedDelta);
}

engine::Contact ContactWith(engine::SceneObject* other) {
  engine::Contact c;
  c.object = other;
  c.bodyObject = other;
  c.collider = other->GetComponent<engine::Collider>();
  return c;
}

}  // namespace

TEST_F(CarMovement, SwipeChoosesTheAxisFromThePlacementAngle) {
  // A finger moving up the screen gives a negative delta.y (the delta points back to the press).
  const SwipeCase cases[] = {
      {90, {0, -60}, {1, 0, 0}, false},   // crosswise, swiped straight up: +x
      {270, {0, -60}, {1, 0, 0}, true},   // crosswise facing -x: the same swipe reverses it
      {90, {60, -200}, {-1, 0, 0}, true},  // finger to the left; the vertical part is ignored
      {-90, {-60, 0}, {1, 0, 0}, true},
      {0, {0, -60}, {0, 0, 1}, false},     // lengthwise, swiped up: +z
      {180, {0, -60}, {0, 0, 1}, true},    // facing -z, swiped up: reverses towards the top
      {0, {300, 60}, {0, 0, -1}, true},    // finger down
      {0, {80, 0}, {0, 0, 1}, false},      // exactly across the car: the positive axis
  };
  for (const SwipeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle << " delta " << c.delta.x << "," << c.delta.y);
    MovableController* car = PlaceCar("car_1x2", {3, 3}, c.angle, {8, 8});
    car->TryMove(c.delta);
    EXPECT_EQ(car->MovementDirection(), c.direction);
    EXPECT_EQ(car->IsMovingBackwards(), c.backwards);
    EXPECT_TRUE(car->IsMoving());
    EXPECT_EQ(car->Speed(), 0.f);
    car->Disable();
  }
}

TEST_F(CarMovement, DrivesFasterEveryPhysicsStepUpToItsLimitAndRestartsOnASecondSwipe) {
  MovableController* car = PlaceCar("car_1x2", {10, 30}, 0, {20, 40});
  car->acceleration = 40;
  car->maxSpeed = 3;
  const Vec3 start = car->Position();
  car->TryMove({0, -100});
  Step(5);  // speeds 0.8, 1.6, 2.4, 3, 3
  EXPECT_NEAR(car->Speed(), 3.f, 1e-5f);
  EXPECT_NEAR(car->Position().z - start.z, (0.8f + 1.6f + 2.4f + 3.f + 3.f) * 0.02f, 1e-4f);
  EXPECT_EQ(car->Position().x, start.x);

  // A swipe while driving starts again from rest, the other way.
  car->TryMove({0, 100});
  EXPECT_EQ(car->Speed(), 0.f);
  const Vec3 turned = car->Position();
  Step(1);
  EXPECT_NEAR(car->Position().z - turned.z, -0.8f * 0.02f, 1e-5f);
}

TEST_F(CarMovement, ContactSnapsToTheCellNearestAThirdOfACellBehindTheTouch) {
  struct SnapCase {
    float along;  // position minus offset along the axis of travel, at the touch
    Vec2 swipe;
    float landed;
  };
  // Crosswise car (angle 90): a swipe to the right drives +x, to the left -x.
  const SnapCase cases[] = {
      {3.36f, {100, 0}, 4.f},   // the wall-of-cars case: 3.36 + 1/3 is nearest 4
      {3.36f, {-100, 0}, 3.f},  // driving +x: 3.36 - 1/3
      {2.8333333f, {-100, 0}, 2.f},  // 2.5 exactly after the third: halves go to the even cell
      {3.8333333f, {-100, 0}, 4.f},
  };
  engine::SceneObject* wall = Wall({-20, 0.5f, 0}, {1, 1, 1});
  for (const SnapCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.along);
    MovableController* car = PlaceCar("car_1x2", {4, 2}, 90, {8, 6});
    car->TryMove(c.swipe);
    Vec3 p = car->Position();
    p.x = car->Offset().x + c.along;
    car->SetPosition(p);
    car->OnContactEnter(ContactWith(wall));
    EXPECT_EQ(car->Position().x, car->Offset().x + c.landed);
    EXPECT_EQ(car->Position().z, p.z);
    EXPECT_TRUE(car->IsCollisionMovement());
    car->Disable();
  }
}

TEST_F(CarMovement, BounceBumpsTowardsTheHitAndEndsStandingOnTheSnappedCell) {
  engine::SceneObject* wall = Wall({-20, 0.5f, 0}, {1, 1, 1});
  MovableController* car = PlaceCar("car_1x2", {4, 2}, 90, {8, 6});
  car->TryMove({100, 0});  // towards -x
  Vec3 p = car->Position();
  p.x = car->Offset().x + 3.36f;
  car->SetPosition(p);
  car->OnContactEnter(ContactWith(wall));
  const float snapped = car->Position().x;

  // A swipe during the bump waits for its end (the player has spent a move on it).
  car->TryMove({-100, 0});
  EXPECT_EQ(car->MovementDirection(), Vec3(-1, 0, 0));

  float furthest = snapped;
  float elapsed = 0;
  while (car->IsCollisionMovement() && elapsed < 1.f) {
    Engine::Get().Frame(1.f / 60.f);
    elapsed += 1.f / 60.f;
    furthest = std::min(furthest, car->Position().x);
    EXPECT_EQ(car->Position().z, p.z);
  }
  EXPECT_FALSE(car->IsCollisionMovement());
  EXPECT_NEAR(elapsed, 0.15f, 2.5f / 60.f);
  // 0.3 units out, unclamped: the frame that passes the half time overshoots a little.
  EXPECT_GE(snapped - furthest, 0.3f - 1e-4f);
  EXPECT_LE(snapped - furthest, 0.3f * (0.075f + 1.f / 60.f) / 0.075f + 1e-4f);
  EXPECT_EQ(car->Position().x, snapped);
  // Then the kept swipe sets off, from rest and from the snapped cell.
  EXPECT_EQ(car->MovementDirection(), Vec3(1, 0, 0));
  EXPECT_TRUE(car->IsMoving());
  EXPECT_EQ(car->Speed(), 0.f);

  // A swipe while it drives starts a new move at once; one bump keeps one swipe, the last.
  car->TryMove({100, 0});
  EXPECT_EQ(car->MovementDirection(), Vec3(-1, 0, 0));
  car->OnContactEnter(ContactWith(wall));
  car->TryMove({-100, 0});
  car->TryMove({100, 0});
  ASSERT_TRUE(RunUntil([&] { return !car->IsCollisionMovement(); }, 1.f));
  EXPECT_EQ(car->MovementDirection(), Vec3(-1, 0, 0));
  EXPECT_TRUE(car->IsMoving());
}

TEST_F(CarMovement, ADrivingCarStopsOnWholeCellsInFrontOfWhatItHits) {
  // Columns 0..1 of row 2, driving right into a box on column 4.
  Wall({4.5f, 0.5f, 3.5f}, {0.9f, 0.8f, 0.9f});
  for (const char* kind : {"car_1x2", "truck_2x3"}) {
    SCOPED_TRACE(kind);
    MovableController* car = PlaceCar(kind, {std::string(kind) == "car_1x2" ? 1 : 2, 2}, 90, {8, 6});
    const float z = car->Position().z;
    car->TryMove({-100, 0});
    ASSERT_TRUE(RunUntil([&] { return !car->IsMoving() && !car->IsCollisionMovement(); }, 3.f));
    const Vec3 cell = car->Position() - car->Offset();
    EXPECT_EQ(cell.x, 4.f);  // the back of the car's cells ends where column 4 begins
    EXPECT_EQ(car->Position().z, z);
    car->Disable();
  }
}

TEST_F(CarMovement, HeadOnCarsBothBounceBack) {
  MovableController* left = PlaceCar("car_1x2", {1, 2}, 90, {10, 6});
  MovableController* right = PlaceCar("car_1x2", {8, 2}, 270, {10, 6});
  left->TryMove({-100, 0});
  right->TryMove({100, 0});
  bool bothBounced = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        bothBounced = bothBounced || (left->IsCollisionMovement() && right->IsCollisionMovement());
        return !left->IsMoving() && !right->IsMoving() && !left->IsCollisionMovement() && !right->IsCollisionMovement();
      },
      3.f));
  EXPECT_TRUE(bothBounced);
  const float leftBack = left->Position().x - left->Offset().x, rightBack = right->Position().x - right->Offset().x;
  EXPECT_EQ(leftBack, std::round(leftBack));
  EXPECT_EQ(rightBack, std::round(rightBack));
  // Their cells meet without overlapping: the left car covers leftBack-2 .. leftBack-1, the right
  // one rightBack .. rightBack+1.
  EXPECT_EQ(leftBack, rightBack);
}

TEST_F(CarMovement, DisableStopsEverythingTheCarRuns) {
  engine::SceneObject* wall = Wall({-20, 0.5f, 0}, {1, 1, 1});
  MovableController* car = PlaceCar("car_1x2", {4, 2}, 90, {8, 6});
  car->TryMove({100, 0});
  car->OnContactEnter(ContactWith(wall));
  car->Disable();
  EXPECT_FALSE(car->GetObject().ActiveSelf());
  EXPECT_FALSE(car->IsMoving());
  EXPECT_FALSE(car->IsCollisionMovement());

  // Taken again from its pool, it stands where it was left until it is placed and swiped.
  car->GetObject().SetActive(true);
  const Vec3 at = car->Position();
  Engine::Get().RunSeconds(0.5f);
  EXPECT_EQ(car->Position(), at);
}

TEST_F(CarMovement, SwipeFlashesTheCarAndANonInteractableCarFadesToGrey) {
  MovableController* car = PlaceCar("car_1x2", {3, 3}, 0, {8, 8});
  engine::MeshRenderer& renderer = *car->movableRenderer;
  const int albedo = engine::Material::PropertyId("_Albedo");
  const int grey = engine::Material::PropertyId("_GrayscaleIntensity");
  car->TryMove({80, 0});
  float brightest = 0;
  for (int i = 0; i < 30; ++i) {
    Engine::Get().Frame(1.f / 60.f);
    brightest = std::max(brightest, renderer.EffectiveColor(albedo).r);
  }
  EXPECT_NEAR(brightest, 0.4f, 0.01f);
  EXPECT_EQ(renderer.EffectiveColor(albedo), Color::Clear());

  car->SetInteractable(false);
  EXPECT_FALSE(car->IsInteractable());
  Engine::Get().RunSeconds(0.5f);
  EXPECT_NEAR(renderer.EffectiveFloat(grey), 0.5f, 0.03f);
  Engine::Get().RunSeconds(0.6f);
  EXPECT_NEAR(renderer.EffectiveFloat(grey), 1.f, 0.02f);

  // Placing it again shows it in full colour and pressable.
  car->Init(*car->Data(), {8, 8});
  EXPECT_TRUE(car->IsInteractable());
  EXPECT_EQ(renderer.EffectiveFloat(grey), 0.f);
}

TEST_F(CarMovement, ACarThatCatchesUpWithADrivingCarGivesWayAndFollowsItOnwards) {
  // Two cars in one column: the one behind starts first and catches up with the one ahead, which
  // drives on; the one behind waits at rest until there is room and then follows.
  MovableController* ahead = PlaceCar("car_1x2", {1, 6}, 0, {3, 20});
  MovableController* behind = PlaceCar("car_1x2", {1, 18}, 0, {3, 20});
  behind->TryMove({0, -100});
  Engine::Get().RunFrames(20);
  ahead->acceleration = 5;
  ahead->TryMove({0, -100});
  ASSERT_TRUE(RunUntil([&] { return behind->IsGivingWay(); }, 3.f));
  EXPECT_TRUE(ahead->IsMoving());
  EXPECT_FALSE(ahead->IsCollisionMovement());
  EXPECT_FALSE(behind->IsCollisionMovement());
  EXPECT_EQ(behind->Speed(), 0.f);
  bool bounced = false, apart = true;
  ASSERT_TRUE(RunUntil(
      [&] {
        bounced = bounced || behind->IsCollisionMovement();
        // Never on top of the one ahead: the car is 2 long, its collider 1.68.
        apart = apart && ahead->Position().z - behind->Position().z >= 1.68f - 0.45f;
        return !behind->IsGivingWay() && behind->Speed() > 1.f;
      },
      3.f));
  EXPECT_FALSE(bounced);
  EXPECT_TRUE(apart);
  EXPECT_TRUE(behind->IsMoving());
}

TEST_F(CarMovement, ACarGivingWayStopsBehindTheCarItWaitedForWhenThatOneStops) {
  // A car waits behind one that drives on, until that one stops against a wall: then it stops on
  // whole cells behind it, as it would have against a car that stood there all along.
  Wall({1.5f, 0.5f, 19.5f}, {1, 1, 1});
  MovableController* ahead = PlaceCar("car_1x2", {1, 10}, 0, {3, 20});
  MovableController* behind = PlaceCar("car_1x2", {1, 18}, 0, {3, 20});
  behind->TryMove({0, -100});
  Engine::Get().RunFrames(15);
  ahead->acceleration = 8;
  ahead->TryMove({0, -100});
  ASSERT_TRUE(RunUntil([&] { return behind->IsGivingWay(); }, 3.f));
  ASSERT_TRUE(RunUntil(
      [&] {
        return !ahead->IsMoving() && !ahead->IsCollisionMovement() && !behind->IsMoving() &&
               !behind->IsCollisionMovement();
      },
      4.f));
  const float aheadBack = ahead->Position().z - ahead->Offset().z, behindBack = behind->Position().z - behind->Offset().z;
  EXPECT_EQ(aheadBack, 19.f);  // rows 1..2, against the wall on row 0
  EXPECT_EQ(behindBack, 17.f);  // rows 3..4, right behind it
}
