// The root of the puzzle's screen interface, the one other parts of the game talk to: the black
// fade over everything, the level label and the top buttons (through the in-game canvas), and
// the panels others switch on and off (game over, moves left, reward not available, no
// internet, loading, mode complete).
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/core/LevelOverlays.h"
#include "src/puzzle/session/PuzzleSession.h"

namespace Tarnwick {

class GameUIController;

class UIController : public engine::Component {
 public:
  static constexpr float kFadeOutSeconds = 0.5f;
  static constexpr float kHiddenFadeSeconds = 0.3f;

  const char* TypeName() const override { return "UIController"; }

  // Scene fields.
  engine::Ref<engine::ui::Image> blackFadePanel;
  engine::Ref<engine::ui::Canvas> blackFadeCanvas;
  engine::Ref<GameUIController> gameUI;
  engine::Ref<engine::SceneObject> gameOverPanel, mainMenuPanel, movesLeft, rewardNotAvailablePanel, noInternetPanel,
      loadingPanel, modeComplete;
  // The game-over panel's heading and message, which say why the level was lost.
  engine::Ref<engine::ui::Text> gameOverTitle, gameOverMessage;

  static UIController* Instance() { return instance.Get(); }
  static engine::ui::Image* BlackFadePanel();
  static engine::ui::Canvas* BlackFadeCanvas();
  static GameUIController* GameUI();
  // Pixels between the top of the screen and the top of its safe area; computed once per run.
  static float SafeAreaTopOffset();

  // The black panel fades from opaque to clear over half a second.
  void BlackFadeOut();
  // Fades to black, runs `action` behind it, and fades back.
  void DoHidden(std::function<void()> action);

  static void SetLevel(int level);
  static void SetReplayButtonVisibility(bool isShown);
  static void SetSkipButtonVisibility(bool isShown);

  // Switches the per-level overlays: the moves-left counter on or off, the mode-complete panel
  // and the tutorial's hints on (never off). The moves counter is hidden before a hint shows.
  static void ApplyLevelOverlays(const LevelOverlays& overlays);
  // The mode-complete panel, shown once every level of the database has been played.
  static void ShowModeComplete();

  // The game-over panel in place of the in-game one, telling why the level was lost.
  static void ShowGameOver(PuzzleSession::LossReason reason);
  static const char* GameOverTitle(PuzzleSession::LossReason reason);

  // Which panels are shown, for the state dump.
  static nlohmann::json PanelsState();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  static void ResetClassState();

 private:
  void SetFadeCanvas(bool enabled);

  static engine::Ref<UIController> instance;
  static float safeAreaTopOffset;
};

}  // namespace Tarnwick
