// A steady frame of the driving scene, with the car on the move or pressed against the fence,
// allocates nothing.
#include <gtest/gtest.h>

#include "tests/driving/DrivingTestScene.h"
#include "tests/support/CountingNew.h"

namespace {

using namespace driving_test;

class SteadyFrame : public DrivingScene {};

TEST_F(SteadyFrame, DrivingAlongAllocatesNothing) {
  Load(3);
  Key("up", true);
  Run(1.f);  // under way: contacts with the ground made, meshes and texts in place
  alloc_counting::CountAllocations count;
  engine::Engine::Get().RunFrames(60);
  count.Stop();
  EXPECT_GT(Car()->GetComponent<Tarnwick::CarController>()->Speed(), 3.f);
  EXPECT_EQ(count.News(), 0u);
  Key("up", false);
}

TEST_F(SteadyFrame, PressingAgainstTheFenceAllocatesNothing) {
  content::SetDrivingLevelsFile(std::filesystem::path(LOTWHIRL_TEST_DATA_DIR) / "bumps.json");
  Load(0);
  Key("down", true);
  ASSERT_TRUE(RunUntil([] { return Referee()->Colll > 0; }, 6.f)) << "never reached the fence";
  Run(1.f);  // rocking against it on its springs, the reverse pedal held
  alloc_counting::CountAllocations count;
  engine::Engine::Get().RunFrames(60);
  count.Stop();
  EXPECT_EQ(count.News(), 0u);
  EXPECT_EQ(Referee()->Colll, 1);
  Key("down", false);
}

}  // namespace
