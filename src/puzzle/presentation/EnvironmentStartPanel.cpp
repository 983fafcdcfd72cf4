/*
 * Fades a title in over the lot, switches input on, then pops in a text and keeps it pulsing while
 * the canvas is active. ShowStartPanel starts a chain in which the completion of one tween starts
 * the next step, ending in the TapTextScale routine. The Init that takes another panel joins this
 * chain where that panel stands. Sizes come from the two Init overloads; the chain itself changes
 * alpha and scale.
 */
#include "src/puzzle/presentation/EnvironmentStartPanel.h"

#include <algorithm>

#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTween.h"
#include "src/puzzle/play/UITouchHandler.h"

// Title and text follow the shorter side. A lot of 6 by 8 cells gives m = 6: canvas 600 x 800,
// title 600 x 300, text box 600 x 120 and font size 75 (75.6 cut to an int). The alpha goes back
// to 1 because FadeOut may have left it at 0.
void EnvironmentStartPanel::Init(const Tarnwick::Level& level) {
  const GridCell size = level.Size();
  const float m = static_cast<float>(std::min(size.x, size.y));
  if (startCanvasGroup) startCanvasGroup->SetAlpha(1);
  if (startCanvasRect) startCanvasRect->SetSize({static_cast<float>(size.x) * 100, static_cast<float>(size.y) * 100});
  if (titleImage) titleImage->Rect()->SetSize({m * 100, m * 50});
  if (tapToPlayText) {
    tapToPlayText->Rect()->SetSize({m * 100, m * 20});
    tapToPlayText->SetFontSize(FontSizeFor(m * 20));
  }
}

bool EnvironmentStartPanel::CanvasActive() const { return startCanvas && startCanvas->ActiveInHierarchy(); }

engine::Transform* EnvironmentStartPanel::TextTransform() const {
  return tapToPlayText ? &tapToPlayText->GetTransform() : nullptr;
}

void EnvironmentStartPanel::ShowStartPanel() {
  if (!startCanvas || !titleImage || !tapToPlayText) return;
  startCanvas->SetActive(true);
  titleImage->SetAlpha(0);
  // Scale 0 keeps the text unseen during the title fade; PopInText grows it afterwards.
  TextTransform()->SetLocalScale({0, 0, 0});
  FadeInTitle(kTitleFadeDuration);
}

void EnvironmentStartPanel::FadeInTitle(float duration) {
  titleFading_ = true;
  engine::ui::TweenAlpha(*titleImage, 1, duration).OnComplete([this] {
    titleFading_ = false;
    UITouchHandler::SetEnabled(true);
    PopInText();
  });
}

void EnvironmentStartPanel::PopInText() {
  // The canvas may go inactive during either tween, so it is checked after both. The second tween
  // brings the text to shrinkageScale, the size from which the pulse starts growing.
  engine::Tween::Scale(*TextTransform(), 1.f, 2.f, Ease::Type::BackOut).OnComplete([this] {
    if (!CanvasActive()) return;
    engine::Tween::Scale(*TextTransform(), shrinkageScale, shrinkageDuration * 0.5f, Ease::Type::SineOut).OnComplete([this] {
      if (CanvasActive()) StartRoutine(TapTextScale());
    });
  });
}

engine::Routine EnvironmentStartPanel::TapTextScale() {
  while (CanvasActive() && TextTransform()) {
    // Each wait lasts as long as its tween, so two tweens never pull on the scale at once. With
    // the defaults one pulse takes 3 s.
    engine::Tween::Scale(*TextTransform(), growthScale, growthDuration, growthEasing);
    co_await engine::WaitSeconds(growthDuration);
    if (!TextTransform()) break;
    engine::Tween::Scale(*TextTransform(), shrinkageScale, shrinkageDuration, shrinkageEasing);
    co_await engine::WaitSeconds(shrinkageDuration);
  }
}

void EnvironmentStartPanel::FadeOut(float blendDuration) {
  if (startCanvasGroup) engine::ui::TweenAlpha(*startCanvasGroup, 0, blendDuration);
}

void EnvironmentStartPanel::Init(const EnvironmentStartPanel& r) {
  if (startCanvas && r.startCanvas) startCanvas->SetActive(r.startCanvas->ActiveSelf());
  if (startCanvasRect && r.startCanvasRect) startCanvasRect->SetSize(r.startCanvasRect->Size());
  if (startCanvasGroup && r.startCanvasGroup) startCanvasGroup->SetAlpha(r.startCanvasGroup->Alpha());
  if (titleImage && r.titleImage) titleImage->Rect()->SetSize(r.titleImage->Rect()->Size());
  if (tapToPlayText && r.tapToPlayText) {
    tapToPlayText->Rect()->SetSize(r.tapToPlayText->Rect()->Size());
    tapToPlayText->SetFontSize(r.tapToPlayText->FontSize());
    TextTransform()->SetLocalScale(r.TextTransform()->LocalScale());
  }
  if (titleImage && r.titleImage) titleImage->SetAlpha(r.titleImage->Alpha());
  // Taken over while the title was still fading in: the rest of the fade, and with it the input
  // the old panel would have switched on, is this panel's now.
  if (r.titleFading_ && titleImage && tapToPlayText) {
    // Needs the alpha copied above: at 0.6 the remaining fade lasts 0.5 * 0.4 = 0.2 s.
    FadeInTitle(kTitleFadeDuration * (1.f - titleImage->Alpha()));
  } else if (CanvasActive()) {
    // With no fade left to finish, the pulse starts straight from the copied scale.
    StartRoutine(TapTextScale());
  }
}
