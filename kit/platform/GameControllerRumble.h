// The desktop's stand-in for a phone's vibration motor: a connected game controller rumbles
// for the vibration's duration. Only the executable links this (it needs SDL).
#pragma once

namespace Tarnwick::platform {

// Installs the rumble as the audio helper's vibrator. Without a game controller, or when SDL's
// game-controller support cannot start, vibrations are only logged.
void InstallGameControllerRumble();
// Removes it and closes the controller.
void RemoveGameControllerRumble();

}  // namespace Tarnwick::platform
