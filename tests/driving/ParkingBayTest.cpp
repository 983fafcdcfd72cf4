// The bay's trigger takes part only while the car is wholly inside the painted bay: a bumper over
// the line, or a car across it, wins nothing; the same car a little further in wins at once.
#include <gtest/gtest.h>

#include "src/driving/ParkingBay.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;

class Bay : public DrivingScene {};

TEST_F(Bay, OnlyACarWhollyInsideTheBayReachesItsTrigger) {
  Load(0);  // the bay at (0, 14), its way in +z; 3.2 wide, 6 long
  engine::SceneObject* car = Car();
  ASSERT_NE(car, nullptr);
  auto* bay = gm()->finishpoint[0]->GetComponent<ParkingBay>();
  ASSERT_NE(bay, nullptr);
  auto* body = car->GetComponent<engine::RigidBody>();
  struct Pose {
    float x, z, yaw;
    bool inside;
  };
  const Pose poses[] = {
      {0, 9.5f, 0, false},    // the tail still over the bay's mouth
      {1.2f, 14, 0, false},   // across the side line
      {0, 14, 30, false},     // turned: the corners stick out
      {0, 14, 180, true},     // backed in
      {0.3f, 13.2f, 0, true}, // parked a little off the middle
  };
  for (const Pose& p : poses) {
    SCOPED_TRACE(testing::Message() << p.x << ", " << p.z << ", yaw " << p.yaw);
    car->GetTransform().SetPosition({p.x, car->GetTransform().Position().y, p.z});
    car->GetTransform().SetEulerAngles({0, p.yaw, 0});
    body->SetVelocity({});
    EXPECT_EQ(bay->Holds(*car), p.inside);
    if (p.inside) continue;
    Run(0.5f);
    EXPECT_FALSE(Frozen()) << "a car not inside the bay parked";
  }
  // Wholly inside, standing still: the level is won.
  car->GetTransform().SetPosition({0, car->GetTransform().Position().y, 14});
  car->GetTransform().SetEulerAngles({0, 0, 0});
  body->SetVelocity({});
  Run(0.2f);
  EXPECT_TRUE(Frozen());
  Run(3.2f);
  EXPECT_EQ(Panel(), "complete");
}

}  // namespace
