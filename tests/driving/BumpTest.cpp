// One bump is one hit: every garage car, at a walking pace, at 2.5 m/s and at 6 m/s, backing
// into the yard's fence or nudging a parked car, then staying against it for 2 s with the pedal
// held or let go. The car rocks on its springs against what it touched; that is no new hit.
#include <gtest/gtest.h>

#include <string>

#include "content/DrivingTemplates.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;

// One level: the fence 1.5 m or so behind the start, a parked car as far ahead.
const std::filesystem::path kBumpLevels = std::filesystem::path(LOTWHIRL_TEST_DATA_DIR) / "bumps.json";

enum class Target { FenceBehind, ParkedCarAhead };

class Bumps : public DrivingScene {
 protected:
  void SetUp() override {
    DrivingScene::SetUp();
    content::SetDrivingLevelsFile(kBumpLevels);
  }

  // The car on the start pose, settled on its springs, its own controls off.
  Tarnwick::CarController& Start(int car) {
    Load(0, car);
    Car()->GetComponent<Tarnwick::DrivingControls>()->SetEnabled(false);
    Run(0.5f);
    return *Car()->GetComponent<Tarnwick::CarController>();
  }

  // +1 drives towards the parked car, -1 backs towards the fence, with the pedal at `amount`.
  static void Pedal(Tarnwick::CarController& car, float way, float amount) {
    car.SetThrottle(way > 0 ? amount : 0.f);
    car.SetReverse(way < 0 ? amount : 0.f);
  }

  // Sends the car at `speed` to the target (the reverse gear alone tops out below 6 m/s, so the
  // car is set going), the pedal keeping that speed until the hit.
  static void Bump(Tarnwick::CarController& car, float way, float speed) {
    Car()->GetComponent<engine::RigidBody>()->SetVelocity(Car()->GetTransform().Forward() * (way * speed));
    const int before = Referee()->Colll;
    ASSERT_TRUE(RunUntil(
        [&] {
          Pedal(car, way, way * car.Speed() < speed ? 1.f : 0.f);
          return Referee()->Colll > before;
        },
        4.f))
        << "never reached the target";
  }
};

TEST_F(Bumps, OneBumpIsOneHitForEveryCarAtEverySpeedWhileItStaysAgainstIt) {
  for (int car = 0; car < content::kDrivingCarCount; ++car)
    for (float speed : {1.4f, 2.5f, 6.f})
      for (Target target : {Target::FenceBehind, Target::ParkedCarAhead})
        for (bool pressing : {true, false}) {
          SCOPED_TRACE(std::string(content::DrivingCarName(car)) + " at " + std::to_string(speed) + " m/s " +
                       (target == Target::FenceBehind ? "backing into the fence" : "nudging the parked car") +
                       (pressing ? ", pedal held" : ", pedal released"));
          Tarnwick::CarController& controller = Start(car);
          const float way = target == Target::FenceBehind ? -1.f : 1.f;
          Bump(controller, way, speed);
          Pedal(controller, way, pressing ? 0.4f : 0.f);
          Run(2.f);
          EXPECT_EQ(Referee()->Colll, 1);
          EXPECT_EQ(Counter(), "1/3");
        }
}

TEST_F(Bumps, TwoBumpsASecondApartAreTwoHits) {
  for (int car = 0; car < content::kDrivingCarCount; ++car) {
    SCOPED_TRACE(content::DrivingCarName(car));
    Tarnwick::CarController& controller = Start(car);
    Bump(controller, -1, 1.4f);
    const float first = engine::Time::Now();
    // Off the fence for a moment, then back into it.
    Pedal(controller, +1, 1.f);
    Run(0.4f);
    Pedal(controller, +1, 0.f);
    controller.SetBrake(1);
    Run(0.3f);
    controller.SetBrake(0);
    Bump(controller, -1, 1.4f);
    EXPECT_NEAR(engine::Time::Now() - first, 1.f, 0.4f);
    Pedal(controller, -1, 0.f);
    Run(2.f);
    EXPECT_EQ(Referee()->Colll, 2);
  }
}

}  // namespace
