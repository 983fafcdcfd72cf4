#include <gtest/gtest.h>

#include <functional>

#include "PhysicsSupport.h"
#include "engine/Engine.h"

namespace {

using namespace engine;
using physics_test::Box;
using physics_test::Kinematic;
using physics_test::Mover;
using physics_test::Recorder;

class PhysicsContacts : public testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }

  // A kinematic 1x1x1 box at the origin driven towards +x until it overlaps the target by 0.2.
  SceneObject* Car(float stopX = 2.2f) {
    SceneObject* car = Box("car", {0, 0.5f, 0}, {1, 1, 1}, 8);
    Kinematic(car);
    car->AddComponent<Mover>()->target = {stopX, 0.5f, 0};
    return car;
  }
};

enum class TargetKind { Static, Kinematic, FloatingDynamic };

class PhysicsContactKinds : public PhysicsContacts, public testing::WithParamInterface<TargetKind> {};

TEST_P(PhysicsContactKinds, OneContactEnterOnEachSideWhileTheyStayTogether) {
  SceneObject* target = Box("target", {3, 0.5f, 0}, {1, 1, 1}, 9);
  if (GetParam() == TargetKind::Kinematic) Kinematic(target);
  if (GetParam() == TargetKind::FloatingDynamic) {
    auto* rb = target->AddComponent<RigidBody>();
    rb->SetUseGravity(false);
    rb->SetMass(1000);
  }
  auto* targetLog = target->AddComponent<Recorder>();
  SceneObject* car = Car();
  auto* carLog = car->AddComponent<Recorder>();

  Engine::Get().RunSeconds(2.f);

  ASSERT_EQ(carLog->contacts.size(), 1u);
  ASSERT_EQ(targetLog->contacts.size(), 1u);
  const Contact& seenByCar = carLog->contacts[0];
  EXPECT_EQ(seenByCar.object, target);
  EXPECT_EQ(seenByCar.bodyObject, target);
  EXPECT_EQ(seenByCar.collider, target->GetComponent<Collider>());
  EXPECT_EQ(seenByCar.thisCollider, car->GetComponent<Collider>());
  EXPECT_EQ(seenByCar.rigidBody != nullptr, GetParam() != TargetKind::Static);
  EXPECT_GT(seenByCar.pointCount, 0);
  // The car is pushed back towards -x; the target the other way.
  EXPECT_LT(seenByCar.normal.x, -0.9f);
  EXPECT_GT(targetLog->contacts[0].normal.x, 0.9f);
  EXPECT_EQ(targetLog->contacts[0].object, car);
  // Measured while the car drove at 5 units/s into the target.
  EXPECT_NEAR(seenByCar.relativeVelocity.x, 5.f, 0.5f);
  EXPECT_TRUE(carLog->triggers.empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PhysicsContactKinds,
                         testing::Values(TargetKind::Static, TargetKind::Kinematic, TargetKind::FloatingDynamic));

TEST_F(PhysicsContacts, LeavingAndComingBackIsANewContact) {
  Box("wall", {3, 0.5f, 0});
  SceneObject* car = Car();
  auto* log = car->AddComponent<Recorder>();
  auto* mover = car->GetComponent<Mover>();
  Engine::Get().RunSeconds(1.f);
  mover->target = {0, 0.5f, 0};
  Engine::Get().RunSeconds(1.f);
  EXPECT_EQ(log->contacts.size(), 1u);
  mover->target = {2.2f, 0.5f, 0};
  Engine::Get().RunSeconds(1.f);
  EXPECT_EQ(log->contacts.size(), 2u);
}

// Steers a dynamic body to a target by setting its velocity every fixed step, so that the solver
// still keeps it out of what it presses against.
class Pusher final : public Component {
 public:
  void OnFixedStep() override {
    auto* body = GetObject().GetComponent<RigidBody>();
    Vec3 to = target - GetTransform().Position();
    body->SetVelocity(to.Length() > 5.f * Time::kFixedDelta ? to.Normalized() * 5.f : to / Time::kFixedDelta);
  }
  Vec3 target;
};

// A dynamic body in contact has parted only once its surface has been more than a couple of
// centimetres away for a few steps: one rocking against what it touched stays in one contact.
// A body the game moves (kinematic) parts as soon as it is moved apart.
TEST_F(PhysicsContacts, OnlyAClearPartingEndsTheContactOfADynamicBody) {
  struct Case {
    const char* name;
    bool dynamic;
    float gap;  // between the faces while apart
    int steps;  // fixed steps spent apart
    size_t contacts;
  };
  const Case cases[] = {
      {"faces that meet for a second", true, 0.f, 50, 1},
      {"a centimetre apart for a second", true, 0.01f, 50, 1},
      {"ten centimetres apart for two steps", true, 0.1f, 2, 1},
      {"ten centimetres apart for ten steps", true, 0.1f, 10, 2},
      {"kinematic, ten centimetres apart for two steps", false, 0.1f, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    Box("wall", {3, 0.5f, 0});
    SceneObject* car = Box("car", {1.5f, 0.5f, 0}, {1, 1, 1}, 8);
    auto* log = car->AddComponent<Recorder>();
    std::function<void(Vec3)> steer;
    if (c.dynamic) {
      car->AddComponent<RigidBody>()->SetUseGravity(false);
      car->GetComponent<RigidBody>()->SetFreezeRotation(true);
      auto* pusher = car->AddComponent<Pusher>();
      steer = [pusher](Vec3 to) { pusher->target = to; };
    } else {
      Kinematic(car);
      auto* mover = car->AddComponent<Mover>();
      mover->speed = 100.f;  // each move done in one step
      steer = [mover](Vec3 to) { mover->target = to; };
    }
    steer({2.2f, 0.5f, 0});  // pressing into the wall
    Engine::Get().RunSeconds(1.f);
    ASSERT_EQ(log->contacts.size(), 1u);
    steer({2.f - c.gap, 0.5f, 0});
    for (int i = 0; i < c.steps; ++i) Engine::Get().Frame(Time::kFixedDelta);  // one fixed step each
    steer({2.2f, 0.5f, 0});
    Engine::Get().RunSeconds(0.5f);
    EXPECT_EQ(log->contacts.size(), c.contacts);
  }
}

TEST_F(PhysicsContacts, FacesThatOnlyMeetDoNotStartAContact) {
  // A car snapped back onto whole cells next to the car it hit must report the next hit.
  Box("wall", {3, 0.5f, 0});
  SceneObject* car = Car(2.f);
  auto* log = car->AddComponent<Recorder>();
  Engine::Get().RunSeconds(1.f);
  EXPECT_TRUE(log->contacts.empty());
  car->GetComponent<Mover>()->target = {2.3f, 0.5f, 0};
  Engine::Get().RunSeconds(0.5f);
  EXPECT_EQ(log->contacts.size(), 1u);
}

TEST_F(PhysicsContacts, TriggerCrossedTwiceReportsTwoEntriesOnBothSides) {
  SceneObject* road = Box("road", {3, 0.5f, 0}, {1, 1, 1});
  road->GetComponent<Collider>()->SetTrigger(true);
  auto* roadLog = road->AddComponent<Recorder>();
  SceneObject* car = Car(6.f);
  auto* carLog = car->AddComponent<Recorder>();
  Engine::Get().RunSeconds(2.f);
  car->GetComponent<Mover>()->target = {0, 0.5f, 0};
  Engine::Get().RunSeconds(2.f);

  ASSERT_EQ(carLog->triggers.size(), 2u);
  EXPECT_EQ(carLog->triggers[0], road->GetComponent<Collider>());
  ASSERT_EQ(roadLog->triggers.size(), 2u);
  EXPECT_EQ(roadLog->triggers[1], car->GetComponent<Collider>());
  EXPECT_TRUE(carLog->contacts.empty());
  // A trigger does not push anything: the car went all the way through.
  EXPECT_NEAR(car->GetTransform().Position().x, 0.f, 1e-4f);
}

TEST_F(PhysicsContacts, BodyOnTheRootCollidersOnAChildReachBoth) {
  Box("wall", {3, 0.5f, 0});
  SceneObject* root = SceneObject::Create("car");
  root->GetTransform().SetPosition({0, 0.5f, 0});
  Kinematic(root);
  root->AddComponent<Mover>()->target = {2.2f, 0.5f, 0};
  auto* rootLog = root->AddComponent<Recorder>();
  SceneObject* part = Box("collidablePart", {0, 0, 0}, {1, 1, 1}, 8, &root->GetTransform());
  auto* partLog = part->AddComponent<Recorder>();

  SceneObject* wall = SceneObject::Find("wall");
  auto* wallLog = wall->AddComponent<Recorder>();

  Engine::Get().RunSeconds(1.5f);
  EXPECT_EQ(rootLog->contacts.size(), 1u);
  EXPECT_EQ(partLog->contacts.size(), 1u);
  ASSERT_EQ(wallLog->contacts.size(), 1u);
  EXPECT_EQ(wallLog->contacts[0].object, part);
  EXPECT_EQ(wallLog->contacts[0].bodyObject, root);
  EXPECT_EQ(wallLog->contacts[0].rigidBody, root->GetComponent<RigidBody>());
}

// Deactivates the object of the other collider as soon as it touches.
class Deactivator final : public Component {
 public:
  void OnContactEnter(const Contact& c) override { c.object->SetActive(false); }
};

TEST_F(PhysicsContacts, ObjectDeactivatedByAnEarlierCallbackHearsNothing) {
  SceneObject* wall = Box("wall", {3, 0.5f, 0});  // created first: its side is delivered first
  wall->AddComponent<Deactivator>();
  auto* wallLog = wall->AddComponent<Recorder>();
  SceneObject* car = Car();
  auto* carLog = car->AddComponent<Recorder>();
  Engine::Get().RunSeconds(1.5f);
  EXPECT_EQ(wallLog->contacts.size(), 1u);
  EXPECT_TRUE(carLog->contacts.empty());
  EXPECT_FALSE(car->ActiveInHierarchy());
}

TEST_F(PhysicsContacts, WhatTakesNoPart) {
  struct Case {
    const char* name;
    void (*prepare)(SceneObject* wall, SceneObject* car);
  };
  const Case cases[] = {
      {"layers 8 and 9 switched off", [](SceneObject*, SceneObject*) { Physics::SetLayerCollision(8, 9, false); }},
      {"wall collider disabled", [](SceneObject* wall, SceneObject*) { wall->GetComponent<Collider>()->SetEnabled(false); }},
      {"wall object inactive", [](SceneObject* wall, SceneObject*) { wall->SetActive(false); }},
      {"wall destroyed", [](SceneObject* wall, SceneObject*) { SceneObject::Destroy(wall); }},
      {"car collider disabled", [](SceneObject*, SceneObject* car) { car->GetComponent<Collider>()->SetEnabled(false); }},
      {"car moved onto a layer that ignores the wall's",
       [](SceneObject*, SceneObject* car) {
         Physics::SetLayerCollision(3, 9, false);
         car->SetLayer(3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    SceneObject* wall = Box("wall", {3, 0.5f, 0}, {1, 1, 1}, 9);
    SceneObject* car = Car();
    auto* log = car->AddComponent<Recorder>();
    Engine::Get().Frame();  // both are in the world before the change
    c.prepare(wall, car);
    Engine::Get().RunSeconds(1.5f);
    EXPECT_TRUE(log->contacts.empty());
  }
  // The matrix is class-wide state: a reset restores it.
  Engine::Reset();
  EXPECT_TRUE(Physics::GetLayerCollision(8, 9));
}

TEST_F(PhysicsContacts, ReEnabledColliderStillInsideReportsAgain) {
  SceneObject* wall = Box("wall", {3, 0.5f, 0});
  SceneObject* car = Car();
  auto* log = car->AddComponent<Recorder>();
  Engine::Get().RunSeconds(1.f);
  ASSERT_EQ(log->contacts.size(), 1u);
  // Switched off and on between two steps: Bullet never saw it leave.
  wall->SetActive(false);
  wall->SetActive(true);
  Engine::Get().RunSeconds(0.1f);
  EXPECT_EQ(log->contacts.size(), 2u);
}

}  // namespace
