/*
 * Gives the rest of the game static access to the puzzle's screen interface through one registered
 * controller. Static calls look up that controller and pass the request to the in-game canvas or
 * switch a panel, and they quietly do nothing when no controller or panel is there. The fades are
 * instance methods that chain tweens on the black panel and keep its canvas enabled only while a
 * fade needs it.
 */
#include "src/puzzle/presentation/UIController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/ui/UiTween.h"
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/TutorialController.h"

namespace Tarnwick {

engine::Ref<UIController> UIController::instance;
float UIController::safeAreaTopOffset = -1;

namespace {
// Registered during static initialisation, so a reset of the engine also clears the statics below.
const engine::ResetHook kResetHook{[] { UIController::ResetClassState(); }};
}  // namespace

void UIController::ResetClassState() {
  instance = {};
  safeAreaTopOffset = -1;
}

engine::ui::Image* UIController::BlackFadePanel() {
  UIController* c = Instance();
  return c ? c->blackFadePanel.Get() : nullptr;
}
engine::ui::Canvas* UIController::BlackFadeCanvas() {
  UIController* c = Instance();
  return c ? c->blackFadeCanvas.Get() : nullptr;
}
GameUIController* UIController::GameUI() {
  UIController* c = Instance();
  return c ? c->gameUI.Get() : nullptr;
}

float UIController::SafeAreaTopOffset() {
  // A negative value means not yet computed, and the clamp to 0 keeps a real result from looking
  // like that. A screen 2400 high with a safe area of 2280 gives 120, which is kept until
  // ResetClassState.
  if (safeAreaTopOffset < 0) {
    const engine::Rect safe = engine::Screen::SafeArea();
    safeAreaTopOffset = std::max(0.f, static_cast<float>(engine::Screen::Height()) - safe.height);
  }
  return safeAreaTopOffset;
}

void UIController::OnCreate() {
  // Registered before any start callback, so the game flow's start finds the interface.
  instance = engine::Ref<UIController>(this);
}

void UIController::OnStart() {
  instance = engine::Ref<UIController>(this);
  BlackFadeOut();
}

void UIController::OnDestroy() {
  // A controller created later may already have taken the slot; clearing only its own reference
  // leaves that one registered.
  if (instance.Get() == this) instance = {};
}

void UIController::SetFadeCanvas(bool enabled) {
  if (blackFadeCanvas) blackFadeCanvas->SetEnabled(enabled);
}

void UIController::BlackFadeOut() {
  if (!blackFadePanel) return;
  SetFadeCanvas(true);
  blackFadePanel->SetColor(Color::Black());
  engine::ui::TweenAlpha(*blackFadePanel, 0.f, kFadeOutSeconds, Ease::Type::Linear).OnComplete([this] {
    SetFadeCanvas(false);
  });
}

void UIController::DoHidden(std::function<void()> action) {
  // Without a panel there is nothing to hide behind, but the action must still run, so it runs at
  // once.
  if (!blackFadePanel) {
    if (action) action();
    return;
  }
  SetFadeCanvas(true);
  engine::ui::TweenAlpha(*blackFadePanel, 1.f, kHiddenFadeSeconds, Ease::Type::Linear)
      .OnComplete([this, action = std::move(action)] {
        // Runs only once the panel is fully black, 0.3 seconds after the call.
        if (action) action();
        // The action may have removed the panel, so it is checked again before the fade back.
        if (!blackFadePanel) return;
        engine::ui::TweenAlpha(*blackFadePanel, 0.f, kHiddenFadeSeconds, Ease::Type::Linear).OnComplete([this] {
          SetFadeCanvas(false);
        });
      });
}

void UIController::SetLevel(int level) {
  if (GameUIController* ui = GameUI()) ui->SetLevelText(level);
}

void UIController::SetReplayButtonVisibility(bool isShown) {
  if (GameUIController* ui = GameUI()) ui->SetReplayButtonVisibility(isShown);
}

void UIController::SetSkipButtonVisibility(bool isShown) {
  if (GameUIController* ui = GameUI()) ui->SetSkipButtonVisibility(isShown);
}

// The moves counter follows its flag both ways, while the hints are only switched on. Without a
// tutorial controller the counter and the mode-complete panel are still handled, since they come
// before the early return.
void UIController::ApplyLevelOverlays(const LevelOverlays& o) {
  if (UIController* c = Instance()) {
    if (c->movesLeft) c->movesLeft->SetActive(o.movesLeft);
  }
  if (o.modeComplete) ShowModeComplete();
  TutorialController* tut = TutorialController::Instance();
  if (!tut) return;
  auto show = [](bool on, const engine::Ref<engine::SceneObject>& hint) {
    if (on && hint) hint->SetActive(true);
  };
  show(o.inGameTut, tut->inGameTut);
  show(o.bossLevelTut, tut->bossLevelTut);
  show(o.chickTut, tut->chickTut);
  show(o.policemanTut, tut->policemanTut);
  show(o.DiscoManTut, tut->DiscoManTut);
  show(o.PoliceCar, tut->PoliceCar);
}

void UIController::ShowModeComplete() {
  if (UIController* c = Instance(); c && c->modeComplete) c->modeComplete->SetActive(true);
}

const char* UIController::GameOverTitle(PuzzleSession::LossReason reason) {
  return reason == PuzzleSession::LossReason::Granny ? "MIND THE GRANNY!" : "OUT OF MOVES";
}

// Each widget is checked on its own, so a scene without a title or message still gets the panel.
// The texts are set before the panel is shown.
void UIController::ShowGameOver(PuzzleSession::LossReason reason) {
  UIController* c = Instance();
  if (!c) return;
  const bool granny = reason == PuzzleSession::LossReason::Granny;
  if (c->gameOverTitle) c->gameOverTitle->SetText(GameOverTitle(reason));
  if (c->gameOverMessage)
    c->gameOverMessage->SetText(granny ? "A car bumped into her. Try the level again, or skip it by watching a video."
                                       : "Try the level again, or skip it by watching a video.");
  if (c->mainMenuPanel) c->mainMenuPanel->SetActive(false);
  if (c->gameOverPanel) c->gameOverPanel->SetActive(true);
}

nlohmann::json UIController::PanelsState() {
  UIController* c = Instance();
  if (!c) return nullptr;
  // Reports the panel's own switch, and a reference that is not set counts as hidden.
  auto shown = [](const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveSelf(); };
  return {{"gameOver", shown(c->gameOverPanel)},
          {"gameOverTitle", c->gameOverTitle ? c->gameOverTitle->GetText() : std::string()},
          {"movesLeft", shown(c->movesLeft)},
          {"rewardNotAvailable", shown(c->rewardNotAvailablePanel)},
          {"noInternet", shown(c->noInternetPanel)},
          {"loading", shown(c->loadingPanel)},
          {"modeComplete", shown(c->modeComplete)},
          {"mainMenu", shown(c->mainMenuPanel)}};
}

}  // namespace Tarnwick
