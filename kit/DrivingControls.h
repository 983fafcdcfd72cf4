// Turns player input into a car's throttle, brake, reverse and steering, in the kit's control
// mode: touch-screen buttons (0), gyro (1), steering wheel (2) or joystick (3). Keyboard arrows
// and WASD drive in every mode (in gyro mode the steering keys tilt, as a phone would).
// The on-screen controls are plain screen rectangles and circles, so that whatever draws them
// shares the same geometry.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "kit/ControlSettings.h"

namespace Tarnwick {

class CarController;

// Screen pixels, origin bottom-left.
struct OnScreenControls {
  engine::Rect steerLeft, steerRight;  // touch-screen buttons mode
  engine::Rect gas, brake;             // pedals of the buttons, gyro and steering wheel modes
  engine::Vec2 wheelCenter;            // steering wheel mode
  float wheelRadius = 0;
  engine::Vec2 stickCenter;            // joystick mode
  float stickRadius = 0;

  // Steering on the left thumb, pedals on the right, inside `area` (the screen's safe area, clear
  // of a notch or rounded corners held sideways), scaled to its shorter side.
  static OnScreenControls ForArea(engine::Rect area);
};

struct DriveInput {
  float throttle = 0, brake = 0, reverse = 0, steering = 0;
};

class DrivingControls final : public engine::Component {
 public:
  // The car driven; the CarController on this object when empty.
  engine::Ref<CarController> car;
  float maxWheelAngle = 270.f;     // the steering wheel turns this far each way, degrees
  float wheelReturnSpeed = 540.f;  // degrees per second back to the centre once let go
  float tiltSpeed = 3.f;           // how fast the tilt follows the steering keys, full range per second
  float deadZone = 0.1f;           // joystick
  float reverseBelowSpeed = 0.5f;  // below this forward speed, braking turns into reversing

  // A fixed layout instead of the one made for the current screen size.
  void SetLayout(const OnScreenControls& layout);
  OnScreenControls Layout() const;
  // Tilt of the device from its sensor, -1 (left) .. 1 (right), for the gyro mode.
  void SetDeviceTilt(float tilt);

  // What the controls show this frame.
  float WheelAngle() const { return wheelAngle_; }  // degrees, positive clockwise
  engine::Vec2 StickOffset() const { return stick_; }  // -1..1 on each axis
  float Tilt() const { return tilt_; }
  const DriveInput& LastInput() const { return input_; }

  void OnUpdate() override;
  void OnDisable() override;
  const char* TypeName() const override { return "DrivingControls"; }

 private:
  void ReadTouches(ControlMode mode, const OnScreenControls& layout, bool& gas, bool& brake, float& buttonSteer);

  bool customLayout_ = false;
  OnScreenControls layout_;
  bool hasDeviceTilt_ = false;
  float deviceTilt_ = 0;
  float tilt_ = 0;
  float wheelAngle_ = 0, wheelGrabAngle_ = 0;
  int wheelFinger_ = -1, stickFinger_ = -1;
  engine::Vec2 stick_;
  DriveInput input_;
};

}  // namespace Tarnwick
