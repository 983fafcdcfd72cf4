// The root of the puzzle's screen interface, the one other parts of the game talk to: the black
// fade over everything, the level label and the top buttons (through the in-game canvas), and
// the panels others switch on and off.
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Tarnwick {

class UIController : public engine::Component {
 public:
  static constexpr float kFadeOutSeconds = 0.5f;
  static constexpr float kHiddenFadeSeconds = 0.3f;

  const char* TypeName() const override { return "UIController"; }

  // Pixels between the top of the screen and the top of its safe area; computed once per run.
  static float SafeAreaTopOffset();

  static void ResetClassState();

 private:
  static float safeAreaTopOffset;
};

}  // namespace Tarnwick
