#include "src/puzzle/presentation/UIController.h"

#include "engine/Application.h"
#include "engine/Engine.h"

namespace Tarnwick {

float UIController::safeAreaTopOffset = -1;

namespace {
const bool kResetHooked = (engine::Engine::OnReset([] { UIController::ResetClassState(); }), true);
}  // namespace

void UIController::ResetClassState() { safeAreaTopOffset = -1; }

float UIController::SafeAreaTopOffset() {
  if (safeAreaTopOffset < 0) {
    const engine::Rect safe = engine::Screen::SafeArea();
    safeAreaTopOffset = static_cast<float>(engine::Screen::Height()) - safe.height;
  }
  return safeAreaTopOffset;
}

}  // namespace Tarnwick
