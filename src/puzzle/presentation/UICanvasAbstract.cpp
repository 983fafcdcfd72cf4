/*
 * Fits the canvas to the screen's shape on creation and stores its width a frame later, once
 * layout can have settled.
 */
#include "src/puzzle/presentation/UICanvasAbstract.h"

#include "engine/Application.h"
#include "engine/Tween.h"

namespace Tarnwick {

void UICanvasAbstract::OnCreate() {
  SetupUIForScreenRatio();
  engine::Tween::NextFrame([this] {
    if (mainCanvas)
      if (auto* rect = engine::ui::RectOf(mainCanvas->GetObject())) canvasWidth_ = rect->Size().x;
  }, this);
}

void UICanvasAbstract::SetupUIForScreenRatio() {
  if (!mainCanvasScaler) return;
  const engine::Vec2 reference = mainCanvasScaler->ReferenceResolution();
  const int height = engine::Screen::Height();
  if (height <= 0 || reference.y <= 0) return;
  // A wider screen matches height fully (1); an equal or narrower one keeps the scaler's existing
  // setting.
  if (static_cast<float>(engine::Screen::Width()) / static_cast<float>(height) > reference.x / reference.y)
    mainCanvasScaler->SetMatchWidthOrHeight(1);
}

}  // namespace Tarnwick
