// Base of the canvases that adapt to the screen's shape: on a screen wider (for its height) than
// the reference resolution the canvas matches the height, so nothing is cut at the sides.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"

namespace Tarnwick {

class UICanvasAbstract : public engine::Component {
 public:
  const char* TypeName() const override { return "UICanvasAbstract"; }

  engine::Ref<engine::ui::Canvas> mainCanvas;
  engine::Ref<engine::ui::RectTransform> mainPanel;
  engine::Ref<engine::ui::CanvasScaler> mainCanvasScaler;

  engine::ui::Canvas* Canvas() const { return mainCanvas.Get(); }
  engine::ui::RectTransform* Panel() const { return mainPanel.Get(); }
  engine::ui::CanvasScaler* CanvasScaler() const { return mainCanvasScaler.Get(); }
  // The canvas's width in its own units, known from the frame after creation.
  float CanvasWidth() const { return canvasWidth_; }

  virtual void Show() {}
  virtual void Hide() {}

  void OnCreate() override;
  void SetupUIForScreenRatio();

 private:
  float canvasWidth_ = 0;
};

}  // namespace Tarnwick
