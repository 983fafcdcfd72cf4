// The in-game canvas of the puzzle: the level label, the replay and skip buttons that slide in
// and out at the top, the coin counter, the shop and main-menu buttons, the developer panel,
// and the hand-off of rewarded videos to the advert layer outside the program.
#pragma once
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "src/puzzle/presentation/UICanvasAbstract.h"

namespace Tarnwick {

class GameUIController : public UICanvasAbstract {
 public:
  static constexpr float kButtonSlideSeconds = 0.5f;
  static constexpr float kButtonHeight = 470.f;
  static constexpr float kButtonHiddenOffset = 200.f;
  // What a rewarded video asked for with this value pays: a skip of the level.
  static constexpr int kRewardSkipLevel = 1;
  // ... and this value: the store's coins for a video.
  static constexpr int kRewardStoreCoins = 4;
  // What the player reads when no video plays: none to show, or no network.
  static constexpr const char* kNoVideoMessage = "No video is available right now. Please try again later.";
  static constexpr const char* kNoNetworkMessage = "Check your connection and try again.";
  // A designer's switch in the preference store (int 1) that shows the developer panel, as the
  // executable's `--dev` does.
  static constexpr const char* kDeveloperControls = "dev_DeveloperControls";
  // Whether the developer panel (level skipping, progress wipe) is shown: never for players.
  static bool DeveloperControlsShown();

  const char* TypeName() const override { return "GameUIController"; }

  engine::Ref<engine::ui::RectTransform> safeAreaPanel;
  engine::Ref<engine::ui::Button> replayButton, skipButton;
  engine::Ref<engine::ui::Text> levelText, coinsAmountText;
  engine::Ref<engine::ui::RectTransform> devPanel;
  int rewardValue = 0;

  void Show() override {}
  void Hide() override {}

  // Button handlers.
  void StartGame();
  void GameOverReplayButton();
  void ReplayButton();
  void SkipButton();
  void GamePlayMenuReward(int i);
  void ShopButton();
  void MainMenu();
  void FirstLevelButton();
  void PreviousLevel();
  void NextLevelButton();
  void HideButton();

  void SetLevelText(int level);
  void SetCoinsAmount(int coinsAmount);
  void SetReplayButtonVisibility(bool isShown);
  void SetSkipButtonVisibility(bool isShown);

  void OnCreate() override;
  void OnUpdate() override;

 private:
  void RewardHandOff();
  static void Slide(engine::ui::Button* button, engine::Vec2 to, engine::Ease::Type ease, engine::TweenHandle& running);

  engine::TweenHandle replaySlide_, skipSlide_;
};

}  // namespace Tarnwick
