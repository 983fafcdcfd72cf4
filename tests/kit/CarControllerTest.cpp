/*
 * Drives a simulated car over a flat floor and measures speed, position, heading and tilt. The
 * fixture builds the floor and the car, then lets the suspension settle, so tests start from rest
 * at the origin facing +z. Drive sets all four inputs and advances time; the limits are loose
 * where the exact path depends on the physics.
 */
#include "kit/CarController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"

namespace {

using namespace engine;
using Tarnwick::CarController;

// Sits on the car's own object and keeps, in order, the objects the car ran into.
class ContactLog final : public Component {
 public:
  void OnContactEnter(const Contact& c) override { hits.push_back(c.bodyObject); }
  std::vector<SceneObject*> hits;
};

class CarDriving : public testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    SceneObject* floor = SceneObject::Create("floor");
    // The box is 1 high, so a centre at -0.5 puts its top face at y = 0.
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    SceneObject* o = SceneObject::Create("car");
    car = o->AddComponent<CarController>();
    Engine::Get().RunSeconds(1.f);  // settle on the suspension
  }
  void TearDown() override { Engine::Reset(); }

  Transform& T() { return car->GetTransform(); }
  // Heading in degrees: yaw psi faces (sin psi, 0, cos psi).
  float Heading() {
    Vec3 f = T().Forward();
    // x comes first so that the angle is measured from +z: facing +x gives 90, facing -x gives
    // -90. It wraps at 180 degrees, so tests compare it only after short turns.
    return std::atan2(f.x, f.z) * kRad2Deg;
  }
  // 0.95 allows a lean of about 18 degrees.
  bool Upright() { return T().Up().y > 0.95f; }
  // The inputs stay set after the call, so a plain RunSeconds that follows continues with the same
  // pedals and steering.
  void Drive(float throttle, float brake, float reverse, float steering, float seconds) {
    car->SetThrottle(throttle);
    car->SetBrake(brake);
    car->SetReverse(reverse);
    car->SetSteering(steering);
    Engine::Get().RunSeconds(seconds);
  }

  CarController* car = nullptr;
};

TEST_F(CarDriving, RestsOnItsWheels) {
  ASSERT_NE(car->Chassis(), nullptr);
  for (int i = 0; i < car->WheelCount(); ++i) EXPECT_TRUE(car->WheelOnGround(i)) << i;
  EXPECT_TRUE(Upright());
  EXPECT_NEAR(car->Speed(), 0.f, 0.01f);
  EXPECT_NEAR(T().Position().y, 0.f, 0.1f);
  Vec3 p = T().Position();
  Engine::Get().RunSeconds(2.f);
  EXPECT_LT(Distance(T().Position(), p), 0.01f);
}

TEST_F(CarDriving, DrivesForwardTurnsLeftAndBrakesToAStop) {
  Drive(1, 0, 0, 0, 2.f);
  EXPECT_GT(car->Speed(), 4.f);
  EXPECT_GT(T().Position().z, 4.f);
  EXPECT_NEAR(T().Position().x, 0.f, 0.2f);
  EXPECT_NEAR(Heading(), 0.f, 2.f);

  Drive(0.3f, 0, 0, -1, 1.5f);
  // Turning left from facing +z swings the nose towards -x.
  EXPECT_LT(Heading(), -20.f);
  EXPECT_LT(T().Position().x, -0.5f);
  EXPECT_TRUE(Upright());

  Drive(0, 1, 0, 0, 3.f);
  EXPECT_LT(std::fabs(car->Speed()), 0.05f);
  Vec3 stopped = T().Position();
  // The brake is still held here, so this checks that the stopped car does not creep.
  Engine::Get().RunSeconds(1.f);
  EXPECT_LT(Distance(T().Position(), stopped), 0.02f);
  EXPECT_TRUE(Upright());
}

TEST_F(CarDriving, TurnsRightWithPositiveSteering) {
  Drive(1, 0, 0, 0, 1.5f);
  Drive(0.3f, 0, 0, 1, 1.5f);
  EXPECT_GT(Heading(), 20.f);
  EXPECT_GT(T().Position().x, 0.5f);
}

TEST_F(CarDriving, KeepsToItsSpeedLimitsAndStaysUprightInAFullTurn) {
  Drive(1, 0, 0, 0, 12.f);
  EXPECT_NEAR(car->Speed(), car->settings.maxSpeed, 0.5f);
  Drive(1, 0, 0, 1, 4.f);
  EXPECT_TRUE(Upright());
  EXPECT_LE(car->Speed(), car->settings.maxSpeed + 0.1f);
  Drive(0, 1, 0, 0, 4.f);
  // The full brake before this takes off the forward speed, leaving the 5 s for reversing. Speed
  // is signed, so the limit is compared as a negative number.
  Drive(0, 0, 1, 0, 5.f);
  EXPECT_NEAR(car->Speed(), -car->settings.maxReverseSpeed, 0.3f);
  EXPECT_TRUE(Upright());
}

TEST_F(CarDriving, CoastsToAStopWithoutInput) {
  Drive(1, 0, 0, 0, 1.f);
  Drive(0, 0, 0, 0, 12.f);
  EXPECT_LT(std::fabs(car->Speed()), 0.05f);
}

TEST_F(CarDriving, ChassisContactsReachTheCar) {
  SceneObject* wall = SceneObject::Create("hurdle");
  // The wall stands on the floor with its near face at z = 11.5; a car still below 12 has not
  // driven through it.
  wall->GetTransform().SetPosition({0, 1, 12});
  wall->AddComponent<BoxCollider>()->SetSize({6, 2, 1});
  auto* log = car->GetObject().AddComponent<ContactLog>();
  Drive(1, 0, 0, 0, 4.f);
  ASSERT_FALSE(log->hits.empty());
  EXPECT_EQ(log->hits[0], wall);
  EXPECT_LT(T().Position().z, 12.f);
}

TEST_F(CarDriving, AKinematicChassisStandsStillWhateverTheInput) {
  Drive(1, 0, 0, 0, 1.f);
  // Switched while the car is rolling, so leftover speed must not carry it on either.
  car->Chassis()->SetKinematic(true);
  Vec3 p = T().Position();
  Drive(1, 0, 0, 1, 1.f);
  EXPECT_LT(Distance(T().Position(), p), 1e-4f);
}

}  // namespace
