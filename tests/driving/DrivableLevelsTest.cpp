// Every shipped driving level can be driven from its start pose into its bay without touching
// anything, by every garage car, along the route the level file gives.
#include <gtest/gtest.h>

#include <string>

#include "content/DrivingTemplates.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;

class ShippedLevels : public DrivingScene {
 protected:
  void SetUp() override {
    DrivingScene::SetUp();
    content::SetDrivingLevelsFile(shipped_);
    levels = LoadDrivingLevels(shipped_);
  }
  std::vector<DrivingLevel> levels;
};

TEST_F(ShippedLevels, AtLeastTenLevels) { EXPECT_GE(levels.size(), 10u); }

// Driven with the keys a player has (arrows and the brake: the on-screen buttons do the same),
// full lock or straight ahead, not with the analogue steering of a route follower's own hands.
class ShippedLevelsByHand : public ShippedLevels, public testing::WithParamInterface<RouteFollower::Hands> {};

TEST_P(ShippedLevelsByHand, EveryLevelIsDrivableByEveryCarAlongItsRoute) {
  for (size_t n = 0; n < levels.size(); ++n) {
    for (int car = 0; car < content::kDrivingCarCount; ++car) {
      SCOPED_TRACE("level " + std::to_string(n) + " (" + levels[n].name + "), car " + std::to_string(car));
      Load(static_cast<int>(n), car);
      engine::SceneObject* driven = Car();
      ASSERT_NE(driven, nullptr);
      RouteFollower driver(*driven, levels[n].route, levels[n].reverseFrom, GetParam());
      bool parked = RunUntil(
          [&] {
            driver.Step();
            return Frozen() || Referee()->Colll > 0;
          },
          90.f);
      engine::Vec3 p = driven->GetTransform().Position();
      EXPECT_TRUE(parked) << "still driving at (" << p.x << ", " << p.z << ")";
      EXPECT_EQ(Referee()->Colll, 0) << "hit something at (" << p.x << ", " << p.z << ")";
      Run(3.2f);
      EXPECT_EQ(Panel(), "complete") << "stopped at (" << p.x << ", " << p.z << ")";
      driver.Release();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Hands, ShippedLevelsByHand, testing::Values(RouteFollower::Hands::Analogue, RouteFollower::Hands::Keys),
                         [](const auto& info) { return info.param == RouteFollower::Hands::Keys ? "Keys" : "Analogue"; });

}  // namespace

namespace {

using namespace driving_test;

class ReversingLevels : public ShippedLevels {};

// The levels that are won only by backing in: a corridor too narrow to turn a car round in, the
// bay behind the start. Driven nose first along the same line (turning round to face the bay),
// no car parks: each runs into a wall.
TEST_F(ReversingLevels, ANoseFirstDriveFailsWhereBackingInWins) {
  int reversing = 0;
  for (size_t n = 0; n < levels.size(); ++n) {
    if (levels[n].name != "Reverse Alley" && levels[n].name != "Dock Shift") continue;
    ++reversing;
    ASSERT_GE(levels[n].reverseFrom, 0) << levels[n].name << " is parked by backing in";
    for (int car = 0; car < content::kDrivingCarCount; ++car) {
      SCOPED_TRACE("level " + std::to_string(n) + " (" + levels[n].name + "), car " + std::to_string(car));
      Load(static_cast<int>(n), car);
      engine::SceneObject* driven = Car();
      ASSERT_NE(driven, nullptr);
      RouteFollower driver(*driven, levels[n].route, -1, RouteFollower::Hands::Keys);
      RunUntil(
          [&] {
            driver.Step();
            return Frozen() || Referee()->Colll > 0;
          },
          40.f);
      driver.Release();
      Run(3.2f);
      EXPECT_NE(Panel(), "complete");
      EXPECT_GT(Referee()->Colll, 0);
    }
  }
  EXPECT_EQ(reversing, 2);
}

}  // namespace
