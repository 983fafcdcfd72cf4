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

TEST_F(ShippedLevels, EveryLevelIsDrivableByEveryCarAlongItsRoute) {
  for (size_t n = 0; n < levels.size(); ++n) {
    for (int car = 0; car < content::kDrivingCarCount; ++car) {
      SCOPED_TRACE("level " + std::to_string(n) + " (" + levels[n].name + "), car " + std::to_string(car));
      Load(static_cast<int>(n), car);
      engine::SceneObject* driven = Car();
      ASSERT_NE(driven, nullptr);
      RouteFollower driver(*driven, levels[n].route, levels[n].reverseFrom);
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
    }
  }
}

}  // namespace
