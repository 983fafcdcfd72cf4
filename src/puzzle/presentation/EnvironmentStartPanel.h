// The start panel lying over the lot before the first level of a visit starts: a title and a
// pulsing tap-to-play text, sized from the lot (100 canvas units per cell).
#pragma once
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
class RectTransform;
class Image;
class Text;
}  // namespace ui
}  // namespace engine

class EnvironmentStartPanel : public engine::Component {
 public:
  // Wired by the environment template.
  engine::SceneObject* startCanvas = nullptr;
  engine::ui::CanvasGroup* startCanvasGroup = nullptr;
  engine::ui::RectTransform* startCanvasRect = nullptr;
  engine::ui::Image* titleImage = nullptr;
  engine::ui::Text* tapToPlayText = nullptr;
  float growthDuration = 1.5f, shrinkageDuration = 1.5f;
  float growthScale = 1.1f, shrinkageScale = 0.9f;
  Ease::Type growthEasing = Ease::Type::SineInOut, shrinkageEasing = Ease::Type::SineInOut;

  void Init(const Tarnwick::Level& level);
  void Init(const EnvironmentStartPanel& refference);
  void ShowStartPanel();
  void FadeOut(float blendDuration);
  engine::Routine TapTextScale();

  // Font size of a text whose box is `height` canvas units high.
  static int FontSizeFor(float height) { return static_cast<int>(height / 200.f * 126.f); }

  const char* TypeName() const override { return "EnvironmentStartPanel"; }

 private:
  static constexpr float kTitleFadeDuration = 0.5f;

  bool CanvasActive() const;
  engine::Transform* TextTransform() const;
  // The title fades in over `duration`; then input comes on and the tap-to-play text pops in.
  void FadeInTitle(float duration);
  void PopInText();

  // The title is still fading in, so switching input on is still to come. A panel that takes
  // over from this one (a skin swap) takes over that duty too.
  bool titleFading_ = false;
};
