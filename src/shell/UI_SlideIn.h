// Slides an interface panel in from a screen edge whenever it is shown.
#pragma once
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"

class UI_SlideIn final : public engine::Component {
 public:
  enum class SlideType { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };
  const char* TypeName() const override { return "UI_SlideIn"; }

  SlideType slideType = SlideType::FromBottom;
  engine::Ref<engine::ui::RectTransform> rectObject;
  engine::Vec2 anchoredPosition;  // resting place
  engine::Vec2 startingPosition;  // where the panel is now while it slides
  float smooth = 0;               // share of the way covered each 60th of a second, before easing

  void OnCreate() override;
  void OnEnable() override { OpenWindow(); }
  void OnUpdate() override;
  void OpenWindow();
  void CloseWindow();

 private:
  bool Vertical() const { return slideType == SlideType::FromBottom || slideType == SlideType::FromTop; }
  void Apply();
};
