/*
 * Turns the audio helper's vibration requests into controller rumble. Installing starts SDL's
 * controller support and registers a callback, which looks for a controller at each vibration;
 * removing undoes both.
 */
#include "kit/platform/GameControllerRumble.h"

#include <SDL.h>

#include <string>

#include "engine/Log.h"
#include "kit/AudioController.h"

namespace Tarnwick::platform {
namespace {

SDL_GameController* controller = nullptr;
bool started = false;

// The first attached game controller, opened on demand so one plugged in later is found too.
SDL_GameController* Controller() {
  if (controller && SDL_GameControllerGetAttached(controller)) return controller;
  // A controller that was unplugged is closed before the search for another.
  if (controller) SDL_GameControllerClose(controller);
  controller = nullptr;
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i) && (controller = SDL_GameControllerOpen(i))) break;
  return controller;
}

}  // namespace

void InstallGameControllerRumble() {
  // A repeated install skips the start, so the single SDL_QuitSubSystem in the removal balances
  // it.
  if (!started && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    engine::Log::Info(std::string("Tarnwick vibrate: no game controller support (") + SDL_GetError() + ")");
    return;
  }
  started = true;
  AudioController::SetVibrator([](int milliseconds) {
    if (SDL_GameController* c = Controller()) SDL_GameControllerRumble(c, 0x6000, 0xC000, static_cast<Uint32>(milliseconds));
  });
}

void RemoveGameControllerRumble() {
  // The callback goes first, then the controller, then the SDL support the controller depends on.
  AudioController::SetVibrator(nullptr);
  if (controller) SDL_GameControllerClose(controller);
  controller = nullptr;
  if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started = false;
}

}  // namespace Tarnwick::platform
