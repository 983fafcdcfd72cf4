// Obstacles on a small lot: placement, and patrols that never step back onto a car and block
// their cells only while they stand in them.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "tests/play/PlayFixture.h"

using namespace play_test;
using engine::Engine;

namespace {

// Places one obstacle per case, runs the engine for set times and reads two things: where
// movablePart stands relative to the obstacle, and whether blockingCollider is on. The run times
// are chosen against the step durations in the JSON, so changing a duration means working out the
// checks after it again.
class Obstacles : public PlayTest {};

// One round takes 1 s: two units out along local -z with the cell free, then back to block it. The
// position is relative to the obstacle, so {0, 0, 0} is its own cell.
nlohmann::json Patrol() {
  return nlohmann::json::parse(R"({"isMoving": true, "movement": [
      {"easeFunction": 0, "duration": 0.5, "position": [0, 0, -2], "isInteractable": false},
      {"easeFunction": 0, "duration": 0.5, "position": [0, 0, 0], "isInteractable": true}]})");
}

}  // namespace

TEST_F(Obstacles, PlacedOnTheCellsOfItsFootprint) {
  // At 90 degrees the 1x2 footprint covers columns 2 and 3 of row 4: x from 2 to 4 and, on a lot
  // 10 high, z from 5 to 6. The centre is therefore (3, 5.5), and taking off the offset gives the
  // corner (4, 6).
  ObstacleController* o = PlaceObstacle("barrier_1x2", {1, 2}, {3, 4}, 90, {6, 10});
  ExpectNear(o->Position(), {3, 0, 5.5f});
  ExpectNear(o->Offset(), {-1, 0, -0.5f});
  EXPECT_NEAR(o->EulerAngles().y, 90.f, 1e-3f);
}

TEST_F(Obstacles, PatrolWaitsWhileACarStandsWhereItWouldStepBackIn) {
  ObstacleController* o = PlaceObstacle("granny_1x1", {1, 1}, {2, 2}, 0, {6, 6}, Patrol());
  engine::BoxCollider& blocking = *o->blockingCollider;
  Engine::Get().RunSeconds(0.2f);
  EXPECT_FALSE(blocking.Enabled());  // walked off: its cell is free

  // A car parks across the granny's cell while she is away.
  MovableController* car = PlaceCar("car_1x2", {2, 2}, 0, {6, 6});
  // Longer than a whole round, so a patrol that ignored the car would have left z = -2 by now.
  Engine::Get().RunSeconds(1.5f);
  EXPECT_FALSE(blocking.Enabled());
  EXPECT_EQ(o->movablePart->GetTransform().LocalPosition(), Vec3(0, 0, -2));

  car->Disable();
  Engine::Get().RunSeconds(0.15f);
  EXPECT_GT(o->movablePart->GetTransform().LocalPosition().z, -2.f) << "she sets out back";
  // Together with the 0.15 s before, this makes the 0.5 s of the return step; a longer run would
  // let the next round free the cell again.
  Engine::Get().RunSeconds(0.35f);  // back in her cell, before she sets out again
  EXPECT_TRUE(blocking.Enabled());
}

TEST_F(Obstacles, AWalkerOnItsWayBackWaitsAtTheEdgeOfItsCellForACarThatParkedThere) {
  // The slow return covers one unit a second, leaving time to park a car in front of her. The last
  // step keeps her in her cell for 5 s, so the next round cannot free it before the final check.
  const nlohmann::json slowReturn = nlohmann::json::parse(R"({"isMoving": true, "movement": [
      {"easeFunction": 0, "duration": 0.5, "position": [0, 0, -2], "isInteractable": false},
      {"easeFunction": 0, "duration": 2.0, "position": [0, 0, 0], "isInteractable": true},
      {"easeFunction": 0, "duration": 5.0, "position": [0, 0, 0], "isInteractable": true}]})");
  ObstacleController* o = PlaceObstacle("granny_1x1", {1, 1}, {2, 2}, 0, {6, 6}, slowReturn);
  const engine::Transform& walker = o->movablePart->GetTransform();
  Engine::Get().RunSeconds(0.6f);  // she set out back with her cell free
  // She must have left the far end before the car arrives; otherwise this would only repeat the
  // case where she never sets out.
  ASSERT_GT(walker.LocalPosition().z, -2.f);
  MovableController* car = PlaceCar("car_1x2", {2, 2}, 0, {6, 6});
  Engine::Get().RunSeconds(2.5f);
  EXPECT_FALSE(o->blockingCollider->Enabled());
  EXPECT_LT(walker.LocalPosition().z, -0.6f) << "she stops short of the car";
  EXPECT_GT(walker.LocalPosition().z, -0.8f) << "at the edge of her cell";
  car->Disable();
  // Far shorter than the 2 s return step: she must block again soon after the car has gone.
  Engine::Get().RunSeconds(0.15f);
  EXPECT_TRUE(o->blockingCollider->Enabled());
}

TEST_F(Obstacles, PatrolLoopsAndTurnsBackAtEveryStep) {
  ObstacleController* o = PlaceObstacle("granny_1x1", {1, 1}, {2, 2}, 0, {6, 6}, Patrol());
  engine::Transform& walker = o->movablePart->GetTransform();
  // Out for 0.5 s with the cell free, turn, back for 0.5 s blocking it, turn, out again.
  Engine::Get().RunSeconds(0.45f);
  // 0.45 s of a 0.5 s step is nine tenths of the way to -2, so -1.8.
  EXPECT_NEAR(walker.LocalPosition().z, -1.8f, 0.1f);
  EXPECT_NEAR(walker.LocalEulerAngles().y, 0.f, 1e-3f);
  EXPECT_FALSE(o->blockingCollider->Enabled());
  Engine::Get().RunSeconds(0.35f);
  // At 0.8 s in all she is 0.3 s into the return, near -0.8; the tolerance leaves room for a few
  // frames lost at the turn. The return step is marked interactable from its start, yet the
  // collider waits until she is close.
  EXPECT_NEAR(walker.LocalPosition().z, -0.9f, 0.15f);
  EXPECT_NEAR(walker.LocalEulerAngles().y, 180.f, 1e-3f);
  EXPECT_FALSE(o->blockingCollider->Enabled()) << "still most of a cell away: her cell is free";
  Engine::Get().RunSeconds(0.15f);
  EXPECT_GT(walker.LocalPosition().z, -0.5f);
  EXPECT_TRUE(o->blockingCollider->Enabled()) << "in her cell: she blocks it";
  Engine::Get().RunSeconds(0.25f);
  EXPECT_NEAR(walker.LocalEulerAngles().y, 0.f, 1e-3f);
  EXPECT_FALSE(o->blockingCollider->Enabled());

  o->Disable();
  const Vec3 at = walker.LocalPosition();
  Engine::Get().RunSeconds(1.f);
  EXPECT_EQ(walker.LocalPosition(), at);
}

TEST_F(Obstacles, MalformedPatrolIsReportedAndTheObstacleStandsStill) {
  // Each text breaks one rule: movement is no array, the duration is negative, the position has
  // two numbers, the ease is not whole, or isInteractable is absent.
  const char* bad[] = {
      R"({"isMoving": true, "movement": {"duration": 1}})",
      R"({"isMoving": true, "movement": [{"easeFunction": 0, "duration": -1, "position": [0,0,0], "isInteractable": true}]})",
      R"({"isMoving": true, "movement": [{"easeFunction": 0, "duration": 1, "position": [0,0], "isInteractable": true}]})",
      R"({"isMoving": true, "movement": [{"easeFunction": 0.5, "duration": 1, "position": [0,0,0], "isInteractable": true}]})",
      R"({"isMoving": true, "movement": [{"easeFunction": 0, "duration": 1, "position": [0,0,0]}]})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    // Emptied for every case, so that a message from an earlier text cannot satisfy the check for
    // this one.
    engine::Log::Clear();
    ObstacleController* o = PlaceObstacle("chick_1x1", {1, 1}, {1, 1}, 0, {4, 4}, nlohmann::json::parse(text));
    EXPECT_FALSE(o->isMoving);
    EXPECT_TRUE(engine::Log::Contains("chick_1x1"));
    Engine::Get().RunSeconds(0.5f);
    EXPECT_TRUE(o->blockingCollider->Enabled());
    // The next case places its obstacle on the same cell.
    o->Disable();
  }
}

TEST_F(Obstacles, PlacedAgainAfterBeingTakenOffMidPatrolItStandsAndBlocksItsCell) {
  const nlohmann::json standThenWalk = nlohmann::json::parse(R"({"isMoving": true, "movement": [
      {"easeFunction": 0, "duration": 0.5, "position": [0, 0, 0], "isInteractable": true},
      {"easeFunction": 0, "duration": 0.5, "position": [0, 0, -2], "isInteractable": false},
      {"easeFunction": 0, "duration": 0.5, "position": [0, 0, 0], "isInteractable": true}]})");
  ObstacleController* o = PlaceObstacle("granny_1x1", {1, 1}, {2, 2}, 0, {6, 6}, standThenWalk);
  // 0.3 s into the walk out, about -1.2: position and collider both differ from a fresh placement,
  // so leftovers would show after Init.
  Engine::Get().RunSeconds(0.8f);  // out on the second step, its cell free
  ASSERT_FALSE(o->blockingCollider->Enabled());
  ASSERT_LT(o->movablePart->GetTransform().LocalPosition().z, -0.5f);
  o->Disable();
  o->GetObject().SetActive(false);

  o->GetObject().SetActive(true);
  o->Init(*o->Data(), {6, 6});
  // Must stay under the 0.5 s of the standing step, or she would be walking out again when
  // checked.
  Engine::Get().RunSeconds(0.3f);  // standing on its first step again
  EXPECT_TRUE(o->blockingCollider->Enabled());
  const engine::Transform& walker = o->movablePart->GetTransform();
  ExpectNear(walker.LocalPosition(), {0, 0, 0});
  EXPECT_NEAR(walker.LocalEulerAngles().y, 0.f, 1e-3f);
}
