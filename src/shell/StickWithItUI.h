// Moves a selection marker onto the mode button the player touched in the main menu.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"

class StickWithItUI final : public engine::Component {
 public:
  const char* TypeName() const override { return "StickWithItUI"; }

  // A button has been chosen since the main menu was created (the menu clears it).
  static inline bool IsClicked = false;

  engine::Ref<engine::SceneObject> target;

  void OnUpdate() override;
  // Bound to each mode button, with that button as argument.
  void setTarget(engine::SceneObject* chosen);
};
