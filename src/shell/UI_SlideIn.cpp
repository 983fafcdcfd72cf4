#include "src/shell/UI_SlideIn.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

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

// The panel covers the same share of the way in each 60th of a second, whatever the frame rate
// (a 120 Hz phone slides no faster, a frame with no time passing moves nothing).
void UI_SlideIn::OnUpdate() {
  const float perSixtieth = engine::SmoothStep(0.f, 1.f, smooth);
  const float share = 1.f - std::pow(1.f - perSixtieth, engine::Time::RealDelta() * 60.f);
  if (Vertical()) startingPosition.y = engine::Lerp(startingPosition.y, anchoredPosition.y, share);
  else startingPosition.x = engine::Lerp(startingPosition.x, anchoredPosition.x, share);
  Apply();
}
