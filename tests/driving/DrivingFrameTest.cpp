// A steady frame of the driving scene, with the car on the move, allocates nothing.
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

}  // namespace
