// The win panel lying over the lot: a perfect text, a coin image with the counter of collected
// coins, the world-space collect button and the "Tap to continue" cue (shown as taps are taken
// again), sized from the lot's smaller side.
#pragma once
#include "engine/Component.h"
#include "engine/Tween.h"
#include "src/common/Types.h"
#include "src/puzzle/core/Level.h"

namespace engine {
class SceneObject;
class BoxCollider;
namespace ui {
class CanvasGroup;
class RectTransform;
class Image;
class Text;
class Button;
}  // namespace ui
}  // namespace engine

class EnvironmentWinPanel : public engine::Component {
 public:
  // Wired by the environment template.
  engine::SceneObject* winCanvas = nullptr;
  engine::ui::CanvasGroup* winCanvasGroup = nullptr;
  engine::ui::RectTransform* winCanvasRect = nullptr;
  engine::ui::Text* perfectText = nullptr;
  engine::ui::Image* coinImage = nullptr;
  engine::ui::Text* coinsText = nullptr;
  engine::ui::Button* getX3Button = nullptr;
  engine::ui::Text* getX3ButtonText = nullptr;
  engine::ui::Text* noThanksText = nullptr;
  engine::BoxCollider* buttonCollider = nullptr;
  bool isBouncingCoin = false;

  void Show(const Tarnwick::Level& level);
  void ShowButtons();
  void HideWinCanvas();
  void BounceCoin();
  void SetCoinsAmount(int amount);
  void Init(const EnvironmentWinPanel& refference);
  // Where the coins of the rain fly to: the coin image on the panel.
  Vec3 CoinGatherPoint() const;

  const char* TypeName() const override { return "EnvironmentWinPanel"; }

 private:
  engine::TweenHandle canvasFade_;
};
