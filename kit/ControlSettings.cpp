/*
 * Holds the single driving control mode in a function-local static, starting as TouchButtons,
 * which the reset hook restores without logging.
 */
#include "kit/ControlSettings.h"

#include <string>

#include "engine/Log.h"
#include "engine/Reset.h"

namespace Tarnwick {
namespace {

ControlMode& Current() {
  static ControlMode mode = ControlMode::TouchButtons;
  static const engine::ResetHook resetHook{[] { mode = ControlMode::TouchButtons; }};
  return mode;
}

}  // namespace

const char* ControlSettings::ModeName(ControlMode mode) {
  switch (mode) {
    case ControlMode::TouchButtons: return "TouchButtons";
    case ControlMode::Gyro: return "Gyro";
    case ControlMode::SteeringWheel: return "SteeringWheel";
    case ControlMode::Joystick: return "Joystick";
  }
  return "Unknown";
}

void ControlSettings::SetMode(ControlMode mode) {
  ControlMode& current = Current();
  if (current == mode) return;
  current = mode;
  engine::Log::Info(std::string("Tarnwick controls: mode ") + ModeName(mode) + " (" +
                    std::to_string(static_cast<int>(mode)) + ")");
}

void ControlSettings::SetMode(int mode) {
  // The range is checked before the cast, so this overload passes on only the four declared
  // values. A further mode needs this bound and ModeName extended with it.
  if (mode < 0 || mode > 3) {
    engine::Log::Warning("Tarnwick controls: unknown control mode " + std::to_string(mode) + " ignored");
    return;
  }
  SetMode(static_cast<ControlMode>(mode));
}

ControlMode ControlSettings::Mode() { return Current(); }

}  // namespace Tarnwick
