/*
 * Feeds keys, touches and device tilt to the driving controls and reads the result from the car's
 * throttle, brake, reverse and steering. Press and Touch queue one event and run one frame, since
 * input takes effect when the engine processes the queue. The control mode is shared state outside
 * the fixture that falls back to touch buttons on an engine reset, so tests of other modes set it
 * first. Touch points come from the layout the controls report, not from fixed pixels.
 */
#include "kit/DrivingControls.h"

#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "kit/CarController.h"
#include "kit/ControlSettings.h"

namespace {

using namespace engine;
using Tarnwick::CarController;
using Tarnwick::ControlMode;
using Tarnwick::ControlSettings;
using Tarnwick::DrivingControls;
using Tarnwick::OnScreenControls;

Vec2 Middle(Rect r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }

class DrivingControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    // Set before the controls are created and their layout is copied, so the copy matches this
    // screen. A test that changed the size later would have to read the layout again.
    Screen::SetSize(1920, 1080);
    SceneObject* floor = SceneObject::Create("floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({400, 1, 400});
    SceneObject* o = SceneObject::Create("car");
    car = o->AddComponent<CarController>();
    controls = o->AddComponent<DrivingControls>();
    layout = controls->Layout();
  }
  void TearDown() override {
    Engine::Reset();
  }
  void Press(const char* key, bool down) {
    Input::QueueKey(key, down);
    Engine::Get().Frame();
  }
  // The finger number tells touches apart, so two controls can be held at once.
  void Touch(PointerEventKind kind, Vec2 p, int finger = 0) {
    Input::QueuePointer(kind, p, finger);
    Engine::Get().Frame();
  }

  CarController* car = nullptr;
  DrivingControls* controls = nullptr;
  OnScreenControls layout;
};

TEST_F(DrivingControlsTest, ModeIsKeptLoggedOnChangeAndResetWithTheEngine) {
  EXPECT_EQ(ControlSettings::Mode(), ControlMode::TouchButtons);
  ControlSettings::SetMode(2);
  EXPECT_EQ(ControlSettings::Mode(), ControlMode::SteeringWheel);
  EXPECT_TRUE(Log::Contains("SteeringWheel"));
  Log::Clear();
  ControlSettings::SetMode(ControlMode::SteeringWheel);
  // Setting the mode that is already active logs nothing.
  EXPECT_TRUE(Log::Lines().empty());
  // An unknown number is reported in the log and leaves the current mode in place.
  ControlSettings::SetMode(7);
  EXPECT_EQ(ControlSettings::Mode(), ControlMode::SteeringWheel);
  EXPECT_TRUE(Log::Contains("unknown control mode 7"));
  Engine::Reset();
  EXPECT_EQ(ControlSettings::Mode(), ControlMode::TouchButtons);
}

TEST_F(DrivingControlsTest, KeyboardDrivesInEveryMode) {
  for (int mode = 0; mode < 4; ++mode) {
    SCOPED_TRACE(mode);
    ControlSettings::SetMode(mode);
    // Even modes use the arrow keys and odd ones the letters, so both sets are covered over the
    // four rounds.
    Press(mode % 2 ? "w" : "up", true);
    EXPECT_FLOAT_EQ(car->Throttle(), 1.f);
    Press(mode % 2 ? "w" : "up", false);
    EXPECT_FLOAT_EQ(car->Throttle(), 0.f);
    Press(mode % 2 ? "a" : "left", true);
    Engine::Get().RunSeconds(0.5f);  // the gyro's simulated tilt takes a moment
    EXPECT_FLOAT_EQ(car->Steering(), -1.f);
    Press(mode % 2 ? "a" : "left", false);
    Engine::Get().RunSeconds(0.5f);
    EXPECT_FLOAT_EQ(car->Steering(), 0.f);
    // Standing still, back means reverse; space brakes.
    Press("down", true);
    EXPECT_FLOAT_EQ(car->Reverse(), 1.f);
    EXPECT_FLOAT_EQ(car->Brake(), 0.f);
    // Down is still held, so braking must work alongside reverse. Both keys are released
    // afterwards, or the next mode would start with them pressed.
    Press("space", true);
    EXPECT_FLOAT_EQ(car->Brake(), 1.f);
    Press("down", false);
    Press("space", false);
  }
}

TEST_F(DrivingControlsTest, BackBrakesWhileRollingForward) {
  Press("up", true);
  Engine::Get().RunSeconds(1.f);
  Press("up", false);
  Press("s", true);
  EXPECT_FLOAT_EQ(car->Brake(), 1.f);
  EXPECT_FLOAT_EQ(car->Reverse(), 0.f);
  // The key stays down all this time: it first brakes the car to a stop, then the same key turns
  // into reverse, which makes the speed negative.
  Engine::Get().RunSeconds(3.f);
  EXPECT_FLOAT_EQ(car->Reverse(), 1.f);
  EXPECT_LT(car->Speed(), 0.f);
}

TEST_F(DrivingControlsTest, TouchButtonsSteerAndPedalsDrive) {
  Touch(PointerEventKind::Down, Middle(layout.steerRight), 0);
  Touch(PointerEventKind::Down, Middle(layout.gas), 1);
  EXPECT_FLOAT_EQ(car->Steering(), 1.f);
  EXPECT_FLOAT_EQ(car->Throttle(), 1.f);
  // Lifting the first finger must not release the gas held by the second.
  Touch(PointerEventKind::Up, Middle(layout.steerRight), 0);
  EXPECT_FLOAT_EQ(car->Steering(), 0.f);
  EXPECT_FLOAT_EQ(car->Throttle(), 1.f);
  Touch(PointerEventKind::Up, Middle(layout.gas), 1);
  EXPECT_FLOAT_EQ(car->Throttle(), 0.f);

  // The steering buttons belong to their mode only; the pedals stay.
  ControlSettings::SetMode(ControlMode::SteeringWheel);
  Touch(PointerEventKind::Down, Middle(layout.steerRight), 0);
  Touch(PointerEventKind::Down, Middle(layout.brake), 1);
  EXPECT_FLOAT_EQ(car->Steering(), 0.f);
  // The car has hardly moved, so the brake pedal acts as reverse, just like the back key.
  EXPECT_FLOAT_EQ(car->Reverse(), 1.f);
}

TEST_F(DrivingControlsTest, SteeringWheelTurnsWithTheFingerAndSpringsBack) {
  ControlSettings::SetMode(ControlMode::SteeringWheel);
  Vec2 c = layout.wheelCenter;
  // Inside the rim, so the press at the top takes hold of the wheel. Screen y grows upwards here,
  // which makes c.y + r the top.
  float r = 0.8f * layout.wheelRadius;
  Touch(PointerEventKind::Down, {c.x, c.y + r});
  // A quarter turn clockwise: from the top of the wheel to its right side.
  Touch(PointerEventKind::Move, {c.x + r * 0.7071f, c.y + r * 0.7071f});
  // Completes the quarter turn in a second step of 45 degrees; the angle adds up over the moves.
  Touch(PointerEventKind::Move, {c.x + r, c.y});
  EXPECT_NEAR(controls->WheelAngle(), 90.f, 0.5f);
  EXPECT_NEAR(car->Steering(), 90.f / controls->maxWheelAngle, 0.01f);
  // Far past the stop.
  for (int i = 0; i < 8; ++i) {
    // Goes on clockwise from the right side in eight steps of 45 degrees, a full extra turn. With
    // the 90 already made that would be 450 degrees, so the wheel has to be held at its stop.
    // Steps below half a turn keep the direction clear.
    float a = -(i + 1) * 45.f * kDeg2Rad;
    Touch(PointerEventKind::Move, {c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  EXPECT_FLOAT_EQ(controls->WheelAngle(), controls->maxWheelAngle);
  EXPECT_FLOAT_EQ(car->Steering(), 1.f);
  Touch(PointerEventKind::Up, {c.x + r, c.y});
  Engine::Get().RunSeconds(1.f);
  EXPECT_FLOAT_EQ(controls->WheelAngle(), 0.f);
  EXPECT_FLOAT_EQ(car->Steering(), 0.f);
  // A press outside the wheel does not grab it.
  Touch(PointerEventKind::Down, {c.x, c.y + 1.5f * layout.wheelRadius});
  Touch(PointerEventKind::Move, {c.x + 1.5f * layout.wheelRadius, c.y});
  EXPECT_FLOAT_EQ(controls->WheelAngle(), 0.f);
}

TEST_F(DrivingControlsTest, JoystickSteersAndDrives) {
  ControlSettings::SetMode(ControlMode::Joystick);
  Vec2 c = layout.stickCenter;
  float r = layout.stickRadius;
  Touch(PointerEventKind::Down, c);
  // The raw offset (-0.5, 2) has length 2.06; scaled back to the rim it is about (-0.24, 0.97),
  // which is where the limits of -0.2 and 0.9 below come from.
  Touch(PointerEventKind::Move, {c.x - 0.5f * r, c.y + 2.f * r});  // beyond the rim: clamped
  Vec2 s = controls->StickOffset();
  EXPECT_NEAR(s.Length(), 1.f, 1e-4f);
  EXPECT_LT(car->Steering(), -0.2f);
  EXPECT_GT(car->Throttle(), 0.9f);
  Touch(PointerEventKind::Move, {c.x + 0.05f * r, c.y});  // inside the dead zone
  EXPECT_FLOAT_EQ(car->Steering(), 0.f);
  EXPECT_FLOAT_EQ(car->Throttle(), 0.f);
  // Straight down at full travel asks for reverse, as the car is practically standing.
  Touch(PointerEventKind::Move, {c.x, c.y - r});
  EXPECT_FLOAT_EQ(car->Reverse(), 1.f);
  Touch(PointerEventKind::Up, {c.x, c.y - r});
  EXPECT_FLOAT_EQ(car->Reverse(), 0.f);
  EXPECT_FLOAT_EQ(controls->StickOffset().Length(), 0.f);
}

TEST_F(DrivingControlsTest, GyroFollowsTheDeviceTilt) {
  ControlSettings::SetMode(ControlMode::Gyro);
  controls->SetDeviceTilt(0.5f);
  // Steering eases towards the tilt, so it needs some time before it equals 0.5.
  Engine::Get().RunSeconds(0.5f);
  EXPECT_FLOAT_EQ(car->Steering(), 0.5f);
  // The pedals work in gyro mode too; tilt replaces only the steering.
  Touch(PointerEventKind::Down, Middle(layout.gas));
  EXPECT_FLOAT_EQ(car->Throttle(), 1.f);
}

}  // namespace
