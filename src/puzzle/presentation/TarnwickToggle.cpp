/*
 * Flips a boolean on a click and swaps the image's sprite to match.
 */
#include "src/puzzle/presentation/TarnwickToggle.h"

#include "engine/SceneObject.h"

namespace Tarnwick {

void TarnwickToggle::OnCreate() {
  image_ = engine::Ref<engine::ui::Image>(GetObject().GetComponent<engine::ui::Image>());
  ShowSprite();
}

void TarnwickToggle::ShowSprite() {
  if (image_) image_->SetSprite(value ? trueSprite : falseSprite);
}

void TarnwickToggle::SetValue(bool v) {
  value = v;
  // With clickOnly set, Click invokes the listeners itself after SetValue, so a click is reported
  // once in either mode.
  if (!clickOnly) onValueChange.Invoke(value);
  ShowSprite();
}

void TarnwickToggle::Click() {
  if (!interactable) return;
  SetValue(!value);
  if (clickOnly) onValueChange.Invoke(value);
}

void TarnwickToggle::OnPointerClick(engine::ui::PointerEventData&) { Click(); }

}  // namespace Tarnwick
