#include "src/shell/UI_SlideIn.h"

#include "engine/Application.h"
#include "engine/SceneObject.h"

void UI_SlideIn::OnCreate() {
  rectObject = engine::Ref<engine::ui::RectTransform>(engine::ui::RectOf(GetObject()));
  if (rectObject) startingPosition = anchoredPosition = rectObject->AnchoredPosition();
}

void UI_SlideIn::Apply() {
  if (rectObject) rectObject->SetAnchoredPosition(startingPosition);
}

void UI_SlideIn::OpenWindow() {
  float w = static_cast<float>(engine::Screen::Width()), h = static_cast<float>(engine::Screen::Height());
  switch (slideType) {
    case SlideType::FromBottom: startingPosition.y -= h; break;
    case SlideType::FromTop: startingPosition.y += h; break;
    case SlideType::FromLeft: startingPosition.x -= w; break;
    case SlideType::FromRight: startingPosition.x += w; break;
  }
  Apply();
}

// Only the vertical kinds move along y, so the sideways kinds stay where they are.
void UI_SlideIn::CloseWindow() { anchoredPosition.y = 1.25f * static_cast<float>(engine::Screen::Height()); }

void UI_SlideIn::OnUpdate() {
  if (Vertical()) startingPosition.y = engine::SmoothStep(startingPosition.y, anchoredPosition.y, smooth);
  else startingPosition.x = engine::SmoothStep(startingPosition.x, anchoredPosition.x, smooth);
  Apply();
}
