// The kit's global on-screen control mode for driving, kept for the whole run.
#pragma once

namespace Tarnwick {

enum class ControlMode { TouchButtons = 0, Gyro = 1, SteeringWheel = 2, Joystick = 3 };

class ControlSettings {
 public:
  // A change is logged; setting the mode already in use says nothing. Unknown numbers are
  // logged as warnings and leave the mode as it was.
  static void SetMode(ControlMode mode);
  static void SetMode(int mode);
  static ControlMode Mode();
  static const char* ModeName(ControlMode mode);
};

}  // namespace Tarnwick
