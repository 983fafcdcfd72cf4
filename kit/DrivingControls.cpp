/*
 * Turns keys, touches and device tilt into throttle, brake, reverse and steering for a car, once
 * per update. ReadTouches first updates which finger holds the on-screen wheel or stick, then
 * OnUpdate combines that with the keys according to the current control mode. State belonging to a
 * mode that is not in use is cleared, so switching modes starts from centre. OnDisable zeroes the
 * inputs on the car, which would otherwise keep the last ones.
 */
#include "kit/DrivingControls.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "kit/CarController.h"

namespace Tarnwick {

using engine::Clamp;
using engine::Input;
using engine::Rect;
using engine::Vec2;

namespace {

bool Held(const engine::Touch& t) { return t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled; }
bool Key(const char* a, const char* b) { return Input::GetKey(a) || Input::GetKey(b); }
float Toward(float from, float to, float step) { return from + Clamp(to - from, -step, step); }
// Angle of a screen point around a centre, degrees, counter-clockwise (y is up).
float AngleAround(Vec2 p, Vec2 c) { return std::atan2(p.y - c.y, p.x - c.x) * engine::kRad2Deg; }

}  // namespace

OnScreenControls OnScreenControls::ForArea(Rect area) {
  const float width = area.width, height = area.height;
  // A 1000 by 500 area at the origin gives u = 100: steering buttons from x 40 and 170, brake from
  // 730 and gas from 860, all with their bottom at 30.
  float u = 0.2f * std::min(width, height);
  float left = area.x + 0.04f * width, right = area.x + 0.96f * width, bottom = area.y + 0.06f * height;
  OnScreenControls c;
  c.steerLeft = Rect{left, bottom, u, u};
  c.steerRight = Rect{left + 1.3f * u, bottom, u, u};
  c.gas = Rect{right - u, bottom, u, 1.4f * u};
  c.brake = Rect{right - 2.3f * u, bottom, u, u};
  c.wheelCenter = Vec2{left + 1.15f * u, bottom + 1.15f * u};
  c.wheelRadius = 1.1f * u;
  c.stickCenter = c.wheelCenter;
  c.stickRadius = u;
  return c;
}

void DrivingControls::SetLayout(const OnScreenControls& layout) {
  layout_ = layout;
  customLayout_ = true;
}

OnScreenControls DrivingControls::Layout() const {
  if (customLayout_) return layout_;
  return OnScreenControls::ForArea(engine::Screen::SafeArea());
}

void DrivingControls::SetDeviceTilt(float tilt) {
  hasDeviceTilt_ = true;
  deviceTilt_ = Clamp(tilt, -1.f, 1.f);
}

void DrivingControls::ReadTouches(ControlMode mode, const OnScreenControls& l, bool& gas, bool& brake, float& buttonSteer) {
  const std::vector<engine::Touch>& touches = Input::Touches();
  // A finger that lifted lets go of what it held.
  auto released = [&](int finger) {
    return std::none_of(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.fingerId == finger && Held(t); });
  };
  // A finger missing from the list counts as released too; -1 means nobody holds the control.
  if (wheelFinger_ >= 0 && released(wheelFinger_)) wheelFinger_ = -1;
  if (stickFinger_ >= 0 && released(stickFinger_)) stickFinger_ = -1;

  bool pedals = mode != ControlMode::Joystick;
  for (const engine::Touch& t : touches) {
    if (!Held(t)) continue;
    Vec2 p = t.position;
    if (pedals) {
      gas = gas || l.gas.Contains(p);
      brake = brake || l.brake.Contains(p);
    }
    if (mode == ControlMode::TouchButtons) {
      // Left and right held together cancel out; two fingers on one button add up to 2, which
      // OnUpdate clamps.
      if (l.steerLeft.Contains(p)) buttonSteer -= 1.f;
      if (l.steerRight.Contains(p)) buttonSteer += 1.f;
    }
    if (mode == ControlMode::SteeringWheel) {
      // Only a touch that begins inside the wheel takes it; after that the finger may slide
      // outside and keeps hold.
      if (wheelFinger_ < 0 && t.phase == engine::TouchPhase::Began && (p - l.wheelCenter).Length() <= l.wheelRadius) {
        wheelFinger_ = t.fingerId;
        wheelGrabAngle_ = AngleAround(p, l.wheelCenter);
      } else if (t.fingerId == wheelFinger_) {
        float a = AngleAround(p, l.wheelCenter);
        // Turning the finger clockwise turns the wheel clockwise, to the right.
        wheelAngle_ = Clamp(wheelAngle_ - engine::DeltaAngle(wheelGrabAngle_, a), -maxWheelAngle, maxWheelAngle);
        // Moving the reference along each time lets small deltas add up past half a turn, and
        // makes a wheel at its stop answer at once when the finger turns back. A move from 90 to
        // 60 degrees adds 30 to the wheel.
        wheelGrabAngle_ = a;
      }
    }
    if (mode == ControlMode::Joystick) {
      if (stickFinger_ < 0 && t.phase == engine::TouchPhase::Began && (p - l.stickCenter).Length() <= l.stickRadius)
        stickFinger_ = t.fingerId;
      if (t.fingerId == stickFinger_ && l.stickRadius > 0) {
        Vec2 d = (p - l.stickCenter) / l.stickRadius;
        float len = d.Length();
        // Beyond the rim only the direction counts: an offset of (2, 0) becomes (1, 0).
        stick_ = len > 1.f ? d / len : d;
      }
    }
  }
  if (mode != ControlMode::SteeringWheel) wheelFinger_ = -1;
  if (mode != ControlMode::Joystick) stickFinger_ = -1;
  // Has to follow the finger checks above, so that the stick centres on lift-off and on a mode
  // change.
  if (stickFinger_ < 0) stick_ = {};
}

void DrivingControls::OnUpdate() {
  CarController* target = car.Get() ? car.Get() : GetObject().GetComponent<CarController>();
  if (!target) return;
  const ControlMode mode = ControlSettings::Mode();
  const float dt = engine::Time::Delta();

  float keySteer = (Key("right", "d") ? 1.f : 0.f) - (Key("left", "a") ? 1.f : 0.f);
  bool keyGas = Key("up", "w"), keyBack = Key("down", "s");

  bool gas = false, brake = false;
  float buttonSteer = 0;
  ReadTouches(mode, Layout(), gas, brake, buttonSteer);

  if (mode == ControlMode::SteeringWheel && wheelFinger_ < 0) wheelAngle_ = Toward(wheelAngle_, 0, wheelReturnSpeed * dt);
  if (mode != ControlMode::SteeringWheel) wheelAngle_ = 0;

  float steering = keySteer + buttonSteer;
  float forward = (keyGas || gas) ? 1.f : 0.f;
  float back = (keyBack || brake) ? 1.f : 0.f;
  switch (mode) {
    case ControlMode::TouchButtons: break;
    case ControlMode::Gyro:
      // Here the tilt replaces the key and button sum; keys steer only until SetDeviceTilt has
      // been called once.
      tilt_ = Toward(tilt_, hasDeviceTilt_ ? deviceTilt_ : keySteer, tiltSpeed * dt);
      steering = tilt_;
      break;
    case ControlMode::SteeringWheel:
      if (maxWheelAngle > 0) steering += wheelAngle_ / maxWheelAngle;
      break;
    case ControlMode::Joystick: {
      // Values past the dead zone are passed unscaled, so the output steps from 0 to just above
      // deadZone.
      auto live = [this](float v) { return std::fabs(v) > deadZone ? v : 0.f; };
      steering += live(stick_.x);
      forward = std::max(forward, std::max(0.f, live(stick_.y)));
      back = std::max(back, std::max(0.f, -live(stick_.y)));
      break;
    }
  }
  if (mode != ControlMode::Gyro) tilt_ = 0;

  DriveInput in;
  in.steering = Clamp(steering, -1.f, 1.f);
  in.throttle = forward;
  // Holding back brakes a car rolling forwards and reverses one that has stopped.
  if (back > 0) {
    if (target->Speed() > reverseBelowSpeed) {
      in.brake = back;
    } else {
      in.reverse = back;
    }
  }
  // CarController drops all drive while the brake is above zero, so space overrides throttle and
  // reverse.
  if (Input::GetKey("space")) in.brake = 1.f;
  input_ = in;
  target->SetThrottle(in.throttle);
  target->SetBrake(in.brake);
  target->SetReverse(in.reverse);
  target->SetSteering(in.steering);
}

void DrivingControls::OnDisable() {
  wheelFinger_ = stickFinger_ = -1;
  wheelAngle_ = tilt_ = 0;
  stick_ = {};
  input_ = {};
  if (CarController* target = car.Get() ? car.Get() : GetObject().GetComponent<CarController>()) {
    target->SetThrottle(0);
    target->SetBrake(0);
    target->SetReverse(0);
    target->SetSteering(0);
  }
}

}  // namespace Tarnwick
