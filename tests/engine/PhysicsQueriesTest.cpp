/*
 * Builds small scenes of boxes on numbered layers and checks what rays, line checks and box
 * overlaps report about them. Boxes are centred on their position, so the expected distances are
 * the centre minus half the size along the ray. Some tests move objects and query again without
 * running a frame, because queries must follow the transforms as they are now. The engine is
 * shared state and is reset around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Engine.h"
#include "PhysicsSupport.h"

namespace {

using namespace engine;
using physics_test::Box;
using physics_test::Kinematic;

class PhysicsQueries : public testing::Test {
 protected:
  // Physics queries take no world argument, so a box left behind by another test would be hit here
  // too.
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(PhysicsQueries, RaycastHonoursMaskAndMaximumDistance) {
  // The near faces lie at z = 5 - 0.5 = 4.5 for the car and 10 - 0.5 = 9.5 for the obstacle,
  // straight behind it.
  SceneObject* car = Box("car", {0, 0, 5}, {1, 1, 1}, 8);
  SceneObject* obstacle = Box("obstacle", {0, 0, 10}, {1, 1, 1}, 9);
  struct Case {
    float maxDistance;
    uint32_t mask;
    SceneObject* expected;
    float distance;
  };
  // A limit of 4.4 ends just before the car's face and 4.6 just past it. With only layer 9 in the
  // mask the car is passed through, but 9 is still short of 9.5. Layer 10 holds nothing.
  const Case cases[] = {
      {kInfinity, LayerMask(8), car, 4.5f},
      {kInfinity, LayerMask(9), obstacle, 9.5f},
      {kInfinity, LayerMask(8) | LayerMask(9), car, 4.5f},
      {200.f, kAllLayers, car, 4.5f},
      {4.4f, LayerMask(8), nullptr, 0},
      {4.6f, LayerMask(8), car, 4.5f},
      {9.f, LayerMask(9), nullptr, 0},
      {kInfinity, LayerMask(10), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "max " << c.maxDistance << " mask " << c.mask);
    RaycastHit hit;
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, c.maxDistance, c.mask, &hit);
    ASSERT_EQ(got, c.expected != nullptr);
    // Cases without a hit carry a null object, which the checks below would dereference.
    if (!got) continue;
    EXPECT_EQ(hit.object, c.expected);
    // These boxes have a collider but no rigid body; the body object is then expected to be the
    // collider's own object.
    EXPECT_EQ(hit.bodyObject, c.expected);
    EXPECT_EQ(hit.collider, c.expected->GetComponent<Collider>());
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-3f);
  }
}

TEST_F(PhysicsQueries, RaysSkipTriggersUnlessAsked) {
  SceneObject* road = Box("road", {0, 0, 3});
  // The road's near face is at z = 2.5 and the wall's at 5.5, so the road wins as soon as triggers
  // count.
  road->GetComponent<Collider>()->SetTrigger(true);
  SceneObject* wall = Box("wall", {0, 0, 6});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, &hit));
  EXPECT_EQ(hit.object, wall);
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInfinity, kAllLayers, &hit, QueryTriggers::Collide));
  EXPECT_EQ(hit.object, road);
  ASSERT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 8}, kAllLayers, &hit));
  EXPECT_EQ(hit.object, wall);
  // The line stops at z = 5, before the wall. It does cross the road, so a true result would mean
  // that line checks count triggers by default.
  EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 5}, kAllLayers));
}

TEST_F(PhysicsQueries, QueriesSeeTransformsSetSinceTheLastStep) {
  SceneObject* car = Box("car", {0, 0, 5}, {1, 1, 1}, 8);
  Kinematic(car);
  Engine::Get().Frame();
  // No frame runs after this move, so the query itself has to pick up the new position: 20 - 0.5 =
  // 19.5. The box checks then make sure that the collider has left z = 5 and not just gained a
  // second place.
  car->GetTransform().SetPosition({0, 0, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInfinity, LayerMask(8), &hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
  EXPECT_FALSE(Physics::CheckBox({0, 0, 5}, {0.5f, 0.5f, 0.5f}, Quat::Identity(), LayerMask(8)));
  EXPECT_TRUE(Physics::CheckBox({0, 0, 20}, {0.5f, 0.5f, 0.5f}, Quat::Identity(), LayerMask(8)));
}

TEST_F(PhysicsQueries, ChildCollidersFollowScaleAndTilt) {
  // Body on the root; a long box on a child turned 90 degrees, under a root scaled by 2.
  SceneObject* root = SceneObject::Create("car");
  root->SetLayer(8);
  root->GetTransform().SetPosition({0, 0, 10});
  root->GetTransform().SetLocalScale({2, 2, 2});
  Kinematic(root);
  SceneObject* part = Box("part", {0, 0, 0}, {1, 1, 3}, 8, &root->GetTransform());
  part->GetTransform().SetLocalRotation(Quat::Yaw(90));
  RaycastHit hit;
  // Along z the tilted box is 1 wide, times 2: its near face is at z = 9.
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInfinity, LayerMask(8), &hit));
  EXPECT_NEAR(hit.distance, 9.f, 1e-3f);
  // The collider sits on the child and the rigid body on the root; a hit has to tell the two
  // apart.
  EXPECT_EQ(hit.object, part);
  EXPECT_EQ(hit.bodyObject, root);
  // Along x it reaches 3 units, times 2.
  ASSERT_TRUE(Physics::Raycast({-10, 0, 10}, {1, 0, 0}, kInfinity, LayerMask(8), &hit));
  // Half of 6 units puts the near face at x = -3, which is 7 from the start at x = -10.
  EXPECT_NEAR(hit.distance, 7.f, 1e-3f);

  // Turned back and unscaled, the box is 3 long on z, so its face is at 10 - 1.5 = 8.5. Again no
  // frame runs between the change and the query.
  part->GetTransform().SetLocalRotation(Quat::Identity());
  root->GetTransform().SetLocalScale({1, 1, 1});
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, kInfinity, LayerMask(8), &hit));
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
}

TEST_F(PhysicsQueries, OverlapBoxFindsCarsOnlyOnTheirLayer) {
  // The car covers x from 1.55 to 2.45 and z from 1.05 to 2.95. The obstacle shares its centre, so
  // only the layer mask can keep it out of the result.
  SceneObject* car = Box("car", {2, 0.5f, 2}, {0.9f, 1, 1.9f}, 8);
  Kinematic(car);
  Box("obstacle", {2, 0.5f, 2}, {1, 1, 1}, 9);
  Box("neighbour", {3.5f, 0.5f, 2}, {1, 1, 1}, 8);  // meets the test box face to face

  // Queries take half sizes, while Box takes full ones. Around x = 2.5 this covers 2 to 3, and the
  // neighbour starts at exactly 3: touching does not count as overlap.
  Vec3 half{0.5f, 0.5f, 0.5f};
  std::vector<Collider*> found = Physics::OverlapBox({2.5f, 0.5f, 2}, half, Quat::Identity(), LayerMask(8));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], car->GetComponent<Collider>());
  EXPECT_EQ(Physics::OverlapBox({2.5f, 0.5f, 2}, half, Quat::Identity(), LayerMask(8) | LayerMask(9)).size(), 2u);
  EXPECT_FALSE(Physics::CheckBox({2, 0.5f, 5}, half, Quat::Identity(), LayerMask(8)));
  // A long thin box turned onto the car's row finds it; unturned it passes beside it.
  Vec3 thin{0.1f, 0.1f, 2.f};
  // The long half size of 2 is on z. A quarter turn lays it along x, reaching from -2 to 2 and so
  // past the car's side at 1.55; unturned it ends at x = 0.1.
  EXPECT_TRUE(Physics::CheckBox({0, 0.5f, 2}, thin, Quat::Yaw(90), LayerMask(8)));
  EXPECT_FALSE(Physics::CheckBox({0, 0.5f, 2}, thin, Quat::Identity(), LayerMask(8)));
}

}  // namespace
