// Input axes and named buttons on top of the raw pointer and keys.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// Queues raw pointer, wheel and key events and reads them back as named axes and buttons. Queued
// events take effect when a frame runs, so each check follows a Frame call.
class InputAxesTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
};

TEST_F(InputAxesTest, MouseAxesAreThisFramesMovementScaled) {
  Input::QueuePointer(PointerEventKind::Down, {100, 100});
  // Takes in the press on its own frame, so the next frame's movement is measured from (100, 100):
  // 30 and -20 pixels, scaled by 0.1.
  Engine::Get().Frame();
  Input::QueuePointer(PointerEventKind::Move, {130, 80});
  Input::QueueWheel(2);
  Engine::Get().Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -2.f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.2f);
  EXPECT_TRUE(Input::GetButton("Fire1"));
  Engine::Get().Frame();
  EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0.f);
}

TEST_F(InputAxesTest, KeyAxesGlideTowardsTheirKeysAndSnapThroughZeroOnReversal) {
  Input::QueueKey("right", true);
  Engine::Get().Frame(0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.3f, 1e-5f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.f);
  // Gliding at 3 units per second would give 0.3 + 1.5 = 1.8, but the axis stops at 1.
  Engine::Get().RunFrames(5, 0.1f);
  EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1.f);
  Input::QueueKey("right", false);
  Input::QueueKey("a", true);
  // The reversal drops the value from 1 to 0 before it glides on to -0.3; a plain glide would only
  // have come down to 0.7.
  Engine::Get().Frame(0.1f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), -0.3f, 1e-5f);
  Input::QueueKey("a", false);
  Input::QueueKey("w", true);
  // The released axis could move 0.6 in this time but stops at 0 instead of overshooting from
  // -0.3.
  Engine::Get().Frame(0.2f);
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.f, 1e-5f);
  EXPECT_NEAR(Input::GetAxis("Vertical"), 0.6f, 1e-5f);
}

TEST_F(InputAxesTest, Fire1IsThePointerOrLeftCtrlAndUnknownNamesAreLogged) {
  Input::QueueKey("left ctrl", true);
  Engine::Get().Frame();
  EXPECT_TRUE(Input::GetButton("Fire1"));
  EXPECT_TRUE(Input::GetButtonDown("Fire1"));
  Input::QueueKey("left ctrl", false);
  Engine::Get().Frame();
  EXPECT_FALSE(Input::GetButton("Fire1"));
  EXPECT_TRUE(Input::GetButtonUp("Fire1"));
  EXPECT_FLOAT_EQ(Input::GetAxis("Steer"), 0.f);
  EXPECT_FALSE(Input::GetButton("Fire9"));
  EXPECT_TRUE(Log::Contains("\"Steer\""));
  EXPECT_TRUE(Log::Contains("\"Fire9\""));
}

}  // namespace
