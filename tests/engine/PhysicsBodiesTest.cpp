/*
 * Moves rigid bodies through simulated time and checks their positions and velocities against
 * hand-computed motion. Tests build objects, advance the engine with Frame or RunSeconds, then
 * read the Transform and RigidBody back; the landing test also uses a Recorder for contacts. The
 * engine is global, so the fixture resets it around each test, and object pointers must not be
 * kept across a reset. The expected numbers rest on fixed steps of 0.02 s and gravity of 9.81
 * along -y.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Engine.h"
#include "PhysicsSupport.h"

namespace {

using namespace engine;
using physics_test::Box;
using physics_test::Kinematic;
using physics_test::Recorder;

class PhysicsBodies : public testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(PhysicsBodies, FastFallingBodiesLandOnAThinFloorAndRest) {
  struct Case {
    const char* name;
    float speed;
    float restHeight;
    void (*shape)(SceneObject*);
  };
  // At 30 units/s the ball covers 0.6 per step and the coin at 40 covers 0.8, both far more than
  // the floor's thickness of 0.1. The floor's top is at y = 0, so the rest height is the ball's
  // radius or half the coin's height.
  const Case cases[] = {
      {"ball", 30.f, 0.5f, [](SceneObject* o) { o->AddComponent<SphereCollider>()->SetRadius(0.5f); }},
      {"coin", 40.f, 0.05f,
       [](SceneObject* o) {
         auto* c = o->AddComponent<CylinderCollider>();
         c->SetRadius(0.3f);
         c->SetHeight(0.1f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    SceneObject* floor = Box("floor", {0, -0.05f, 0}, {20, 0.1f, 20});
    floor->SetTag("Floor");
    SceneObject* o = SceneObject::Create(c.name);
    o->GetTransform().SetPosition({0, 10, 0});
    c.shape(o);
    auto* rb = o->AddComponent<RigidBody>();
    auto* log = o->AddComponent<Recorder>();
    rb->SetVelocity({0, -c.speed, 0});
    Engine::Get().RunSeconds(3.f);
    EXPECT_NEAR(o->GetTransform().Position().y, c.restHeight, 0.03f);
    EXPECT_LT(rb->Velocity().Length(), 0.05f);
    // Landing and then resting counts as one contact. The assertion stops the test here because
    // the next lines index the first entry.
    ASSERT_EQ(log->contacts.size(), 1u);
    EXPECT_TRUE(log->contacts[0].object->CompareTag("Floor"));
    EXPECT_GT(log->contacts[0].normal.y, 0.9f);
  }
}

TEST_F(PhysicsBodies, ConstantForceDragAndGravitySwitch) {
  SceneObject* o = SceneObject::Create("coin");
  o->AddComponent<SphereCollider>();
  auto* rb = o->AddComponent<RigidBody>();
  rb->SetUseGravity(false);
  rb->SetMass(2);
  auto* push = o->AddComponent<ConstantForce>();
  push->SetForce({4, 0, 0});  // 2 units/s^2 on 2 mass units
  Engine::Get().RunSeconds(1.f);
  EXPECT_NEAR(rb->Velocity().x, 2.f, 0.05f);
  EXPECT_NEAR(o->GetTransform().Position().x, 1.f, 0.05f);
  EXPECT_NEAR(o->GetTransform().Position().y, 0.f, 1e-4f);

  push->SetForce({});
  rb->SetDrag(5);
  Engine::Get().RunSeconds(1.f);
  // Each step keeps 1 - 5 * 0.02 = 0.9 of the velocity, and one second has 50 steps, so about 0.01
  // of the 2 units/s remains.
  EXPECT_NEAR(rb->Velocity().x, 2.f * std::pow(0.9f, 50.f), 1e-3f);

  rb->SetDrag(0);
  rb->SetUseGravity(true);
  Engine::Get().RunSeconds(0.5f);
  EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.5f, 0.05f);
}

TEST_F(PhysicsBodies, DynamicPoseIsWrittenBackAndSettingTheTransformTeleports) {
  SceneObject* o = SceneObject::Create("ball");
  o->AddComponent<SphereCollider>();
  auto* rb = o->AddComponent<RigidBody>();
  Engine::Get().RunSeconds(0.5f);
  float y = o->GetTransform().Position().y;
  EXPECT_NEAR(y, -0.5f * 9.81f * 0.25f, 0.1f);
  o->GetTransform().SetPosition({5, 100, 0});
  // Teleporting keeps the velocity, so the next step continues the fall from y = 100 at the speed
  // read here.
  Vec3 v = rb->Velocity();
  Engine::Get().Frame(0.02f);
  EXPECT_NEAR(o->GetTransform().Position().x, 5.f, 1e-3f);
  EXPECT_NEAR(o->GetTransform().Position().y, 100.f + v.y * 0.02f, 0.05f);
}

TEST_F(PhysicsBodies, KinematicBodyReportsTheVelocityOfItsTransform) {
  SceneObject* o = Box("car", {0, 0, 0});
  auto* rb = Kinematic(o);
  for (int i = 1; i <= 10; ++i) {
    // 0.1 units per 0.02 s step makes 5 units/s. Once a frame passes without a move, the reported
    // velocity drops to zero.
    o->GetTransform().SetPosition({0, 0, 0.1f * i});
    Engine::Get().Frame(0.02f);
  }
  EXPECT_NEAR(rb->Velocity().z, 5.f, 0.01f);
  Engine::Get().Frame(0.02f);
  EXPECT_NEAR(rb->Velocity().Length(), 0.f, 1e-4f);
  // Kinematic bodies ignore forces and gravity.
  rb->AddForce({100, 0, 0});
  Engine::Get().RunSeconds(0.2f);
  EXPECT_NEAR(o->GetTransform().Position().x, 0.f, 1e-6f);
  EXPECT_NEAR(o->GetTransform().Position().z, 1.f, 1e-6f);
}

TEST_F(PhysicsBodies, FrozenRotationAndBecomingKinematic) {
  Box("floor", {0, -0.5f, 0}, {20, 1, 20});
  SceneObject* o = Box("crate", {0, 0.5f, 0});
  auto* rb = o->AddComponent<RigidBody>();
  rb->SetFreezeRotation(true);
  Engine::Get().Frame();
  rb->AddTorque({0, 50, 0}, ForceMode::Impulse);
  rb->AddForce({0, 0, 3}, ForceMode::VelocityChange);
  Engine::Get().RunSeconds(0.2f);
  EXPECT_LT(Angle(o->GetTransform().Rotation(), Quat::Identity()), 0.01f);
  // The push still slides the crate while the torque leaves its rotation alone. Without friction
  // it would travel 3 * 0.2 = 0.6, so the bound leaves room for the floor's braking.
  EXPECT_GT(o->GetTransform().Position().z, 0.2f);

  rb->SetKinematic(true);
  Vec3 p = o->GetTransform().Position();
  // The speed left from the slide must not carry the body on once it is kinematic.
  Engine::Get().RunSeconds(0.5f);
  EXPECT_NEAR(Distance(o->GetTransform().Position(), p), 0.f, 1e-6f);
}

}  // namespace
