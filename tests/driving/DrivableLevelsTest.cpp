// Every shipped driving level can be driven from its start pose into its bay without touching
// anything, by every garage car, along the route the level file gives.
#include <gtest/gtest.h>

#include <string>

#include "content/DrivingTemplates.h"
#include "engine/SceneObject.h"
#include "engine/ui/Graphic.h"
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
      RouteFollower driver(*driven, levels[n].route, levels[n].reverseFrom, GetParam(), levels[n].stopInBay);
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

// The chase camera looks ahead: where the bay lies behind the start, a tip says so as the level
// opens, and only there (the first level has its own tip).
TEST_F(ReversingLevels, ALevelWhoseBayIsBehindTheStartSaysWhereItIs) {
  int behind = 0;
  for (size_t n = 1; n < levels.size(); ++n) {
    SCOPED_TRACE("level " + std::to_string(n) + " (" + levels[n].name + ")");
    const bool reversing = levels[n].name == "Reverse Alley" || levels[n].name == "Dock Shift";
    EXPECT_EQ(BayBehindStart(levels[n]), reversing);
    behind += BayBehindStart(levels[n]) ? 1 : 0;
    Load(static_cast<int>(n), 0);
    engine::SceneObject* tip = engine::SceneObject::Find("TipPanel");
    ASSERT_EQ(tip != nullptr, reversing);
    if (tip) {
      EXPECT_EQ(tip->GetTransform().Find("TipText")->Object().GetComponent<engine::ui::Text>()->GetText(),
                "The bay is behind you: back up into it!");
    }
  }
  EXPECT_EQ(behind, 2);
}

}  // namespace

namespace {

using namespace driving_test;

class StopLevel : public ShippedLevels {};

// "Stop Between": a bay between two parked cars on an open lane. Driven through on the keys
// without stopping, the car crosses the bay and wins nothing; stopped inside, it wins; run into a
// parked car, the hit counts.
TEST_F(StopLevel, WinsOnlyACarStoppedBetweenTheParkedCars) {
  int n = -1;
  for (size_t i = 0; i < levels.size(); ++i)
    if (levels[i].name == "Stop Between") n = static_cast<int>(i);
  ASSERT_GE(n, 0);
  const DrivingLevel& level = levels[static_cast<size_t>(n)];
  ASSERT_TRUE(level.stopInBay);
  const float bayZ = level.spot.position.y;
  struct Drive {
    const char* what;
    std::vector<engine::Vec2> route;
    bool stop;
    bool wins;
    int hits;
  };
  const Drive drives[] = {
      {"through the bay", {{0, -15}, {0, bayZ + 12}}, false, false, 0},
      {"stopped in the bay", level.route, true, true, 0},
      {"into the left parked car", {{0, -15}, {0, bayZ - 9}, {-3.4f, bayZ}}, false, false, 1},
  };
  for (const Drive& run : drives) {
    for (int car = 0; car < content::kDrivingCarCount; ++car) {
      SCOPED_TRACE(testing::Message() << run.what << ", car " << car);
      Load(n, car);
      engine::SceneObject* driven = Car();
      ASSERT_NE(driven, nullptr);
      RouteFollower driver(*driven, run.route, -1, RouteFollower::Hands::Keys, run.stop);
      float furthest = -1e9f;
      RunUntil(
          [&] {
            driver.Step();
            furthest = std::max(furthest, driven->GetTransform().Position().z);
            return Frozen() || Referee()->Colll > 0 || furthest > bayZ + 9;
          },
          30.f);
      driver.Release();
      // Past the bay the car rolls on into the yard's far wall: only the hits until here count.
      const int hits = Referee()->Colll;
      Run(3.2f);
      EXPECT_EQ(Panel() == "complete", run.wins) << "at z " << driven->GetTransform().Position().z;
      EXPECT_EQ(hits, run.hits);
      if (!run.stop && run.hits == 0) {
        EXPECT_GT(furthest, bayZ + 9) << "the car crossed the bay";
      }
    }
  }
}

}  // namespace
