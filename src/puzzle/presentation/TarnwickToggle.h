// A two-state image toggle: shows one sprite when on and another when off, and tells its
// listeners of the new value. With clickOnly the listeners hear only the player's clicks, never
// a value set by code.
#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Tarnwick {

using TarnwickToggleEvent = engine::ui::UiEvent<bool>;

class TarnwickToggle : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  const char* TypeName() const override { return "TarnwickToggle"; }

  bool value = true;
  bool interactable = true;
  std::string trueSprite, falseSprite;
  bool clickOnly = false;
  TarnwickToggleEvent onValueChange;

  bool Value() const { return value; }
  void SetValue(bool v);
  bool Interactable() const { return interactable; }
  void SetInteractable(bool v) { interactable = v; }

  void OnCreate() override;
  void OnPointerClick(engine::ui::PointerEventData& e) override;
  // The click itself, for scripts and scene bindings.
  void Click();

 private:
  void ShowSprite();
  engine::Ref<engine::ui::Image> image_;
};

}  // namespace Tarnwick
