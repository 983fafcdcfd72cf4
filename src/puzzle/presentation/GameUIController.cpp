/*
 * Turns the buttons of the game screen into calls on the puzzle session, the store, the camera and
 * the audio, and hands out what a rewarded video has earned. A reward takes two steps:
 * GamePlayMenuReward raises the request and remembers what it is for, and RewardHandOff, polled
 * from OnUpdate, later reads the outcome from the preferences and acts on it. The remembered value
 * must therefore be set before the outcome arrives. Replay, skip and the level jumps depend on
 * whether the session stands at a win, and the two sliding buttons each keep their running tween.
 */
#include "src/puzzle/presentation/GameUIController.h"
#include "src/puzzle/presentation/HintController.h"

#include <exception>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/UiTween.h"
#include "src/common/Purse.h"
#include "src/puzzle/core/AdvertHandOff.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"
#include "src/puzzle/presentation/EnvironmentController.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/presentation/UIController.h"
#include "src/puzzle/session/PuzzleSession.h"
#include "src/store/StoreUIController.h"

namespace Tarnwick {

// One value for each thing a rewarded video may pay for.
static_assert(GameUIController::kRewardSkipLevel != HintController::kRewardHint &&
              GameUIController::kRewardStoreCoins != HintController::kRewardHint &&
              GameUIController::kRewardStoreCoins != GameUIController::kRewardSkipLevel);

namespace {

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

UIController* Root() { return UIController::Instance(); }

// Why a video did not play: over the open store its notice says it (the store covers the
// interface's panels), otherwise the interface's panel does.
void ShowRewardRefusal(engine::Ref<engine::SceneObject> UIController::*panel, const char* message) {
  StoreUIController* store = StoreUIController::Instance();
  if (store && StoreUIController::IsOpen()) {
    store->ShowNotice(message);
  } else if (UIController* root = Root()) {
    SetShown(root->*panel, true);
  }
}


}  // namespace

void GameUIController::OnCreate() {
  UICanvasAbstract::OnCreate();
  // Moves the panel down by the part of the screen the top safe area takes, since y grows upwards
  // here.
  if (safeAreaPanel) safeAreaPanel->SetAnchoredPosition({0, -UIController::SafeAreaTopOffset()});
}

void GameUIController::OnUpdate() {
  // A failing preference or handler must not stop the frame loop.
  try {
    RewardHandOff();
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Reward hand-off: ") + e.what());
  } catch (...) {
    engine::Log::Warning("Reward hand-off failed");
  }
}

void GameUIController::RewardHandOff() {
  using namespace AdvertHandOff;
  // The outcome arrives as a preference, not a callback, so it is read on each update. A value
  // that matches no branch below changes nothing.
  const int watched = engine::Prefs::GetInt(kRewardWacthed);
  if (watched == kRewardEarned && rewardValue == kRewardSkipLevel) {
    // Cleared before the reward is given. OnUpdate catches what a handler throws and calls again
    // next frame, so a flag cleared afterwards could pay the same video repeatedly.
    engine::Prefs::SetInt(kRewardWacthed, 0);
    // The session hears of the payment before SkipButton asks it to skip.
    PuzzleSession::Current().SkipPaidByVideo();
    SkipButton();
  } else if (watched == kRewardEarned && rewardValue == HintController::kRewardHint) {
    engine::Prefs::SetInt(kRewardWacthed, 0);
    // With the value back at 0, a later earned outcome can't be taken for this request again.
    rewardValue = 0;
    HintController::Ask();
  } else if (watched == kRewardEarned && rewardValue == kRewardStoreCoins) {
    engine::Prefs::SetInt(kRewardWacthed, 0);
    rewardValue = 0;
    StoreUIController::CollectCoinsForAds();
    // The purse is read after the coins are collected, so the counter shows the new balance.
    SetCoinsAmount(Purse::Coins());
  } else if (watched == kRewardNotAvailable) {
    engine::Prefs::SetInt(kRewardWacthed, 0);
    engine::Prefs::SetInt(kRewardCompleted, 0);
    // The panel is passed as a member pointer because the root may not exist; ShowRewardRefusal
    // applies it only once it has found one.
    ShowRewardRefusal(&UIController::rewardNotAvailablePanel, GameUIController::kNoVideoMessage);
  } else if (watched == kRewardNoNetwork) {
    engine::Prefs::SetInt(kRewardWacthed, 0);
    ShowRewardRefusal(&UIController::noInternetPanel, GameUIController::kNoNetworkMessage);
  }
}

void GameUIController::StartGame() {
  PuzzleSession::Current().StartTap();
  if (UIController* root = Root()) SetShown(root->gameOverPanel, false);
}

void GameUIController::GameOverReplayButton() {
  // Nothing is touched while replay is barred, so the game over panel stays up and input stays as
  // it is.
  if (!UITouchHandler::CanReplay()) return;
  const Level* level = PuzzleSession::Current().Level();
  SetReplayButtonVisibility(false);
  if (UIController* root = Root()) {
    SetShown(root->gameOverPanel, false);
    SetShown(root->mainMenuPanel, true);
  }
  // Without a level there is no position to turn the camera to, but the restart below still goes
  // ahead.
  if (level) CameraController::ChangeAngleToGamePosition(*level);
  GameAudioController::PlayButtonAudio();
  UITouchHandler::SetEnabled(true);
  PuzzleSession::Current().RestartAfterLoss();
}

void GameUIController::ReplayButton() {
  // At a win the press replays nothing: it bars replay and slides the button away, and the check
  // below then returns.
  if (PuzzleSession::Current().AtWin()) {
    UITouchHandler::SetCanReplay(false);
    SetReplayButtonVisibility(false);
  }
  if (!UITouchHandler::CanReplay()) return;
  PuzzleSession::Current().Replay();
  SetReplayButtonVisibility(false);
  GameAudioController::PlayButtonAudio();
}

void GameUIController::SkipButton() {
  // RewardHandOff comes through here too, so a skip paid by video makes the same click sound as a
  // pressed button.
  GameAudioController::PlayButtonAudio();
  PuzzleSession::Current().Skip();
}

void GameUIController::GamePlayMenuReward(int i) {
  // Only files the request. Nothing is granted until RewardHandOff finds an earned outcome and
  // compares the remembered number with the reward constants.
  engine::Prefs::SetInt(AdvertHandOff::kRewardAdCallDB, 1);
  rewardValue = i;
}

void GameUIController::ShopButton() {
  GameAudioController::PlayButtonAudio();
  if (StoreUIController* store = StoreUIController::Instance()) store->OpenStore();
}

void GameUIController::MainMenu() {
  // Whatever throws below ends as a warning, but the steps already taken stay done. A failing
  // scene load, for instance, comes after the win has been paid.
  try {
    GameAudioController::PlayButtonAudio();
    // Leaving from the win panel is its tap: the win is paid and the next level is the one kept,
    // or the player would come back to the level just won without its coins.
    if (PuzzleSession& session = PuzzleSession::Current(); session.AtWin()) {
      // Paid while the session still stands at the win; NextLevel moves it on.
      if (EnvironmentController* environment = session.Environment()) environment->CollectCoins();
      session.NextLevel(true);
    }
    // Shown before the load begins, so the loading panel covers the change of scene.
    if (UIController* root = Root()) SetShown(root->loadingPanel, true);
    // The level-complete request is raised only while the serving flag is 1; otherwise its
    // preference is left alone.
    if (engine::Prefs::GetInt(AdvertHandOff::kAdServingStart) == 1)
      engine::Prefs::SetInt(AdvertHandOff::kLvlCompleteAdCallDB, 1);
    engine::Scenes::Load("mainmenu");
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("Leaving the puzzle: ") + e.what());
  } catch (...) {
    engine::Log::Warning("Leaving the puzzle failed");
  }
}

void GameUIController::FirstLevelButton() {
  // This and the two jumps below do nothing at a win, because they would leave the win screen
  // without paying its coins.
  if (!PuzzleSession::Current().AtWin()) PuzzleSession::Current().FirstLevelDev();
}

void GameUIController::PreviousLevel() {
  if (!PuzzleSession::Current().AtWin()) PuzzleSession::Current().PreviousLevelDev();
}

void GameUIController::NextLevelButton() {
  if (!PuzzleSession::Current().AtWin()) PuzzleSession::Current().NextLevelDev();
}

bool GameUIController::DeveloperControlsShown() {
  // Either switch is enough: the start option for a single run, or the preference, which is
  // stored.
  return engine::Application::Option("dev") == "1" || engine::Prefs::GetInt(kDeveloperControls) == 1;
}

void GameUIController::HideButton() {
  if (devPanel) devPanel->GetObject().SetActive(false);
}

void GameUIController::SetLevelText(int level) {
  // Levels count from 0 inside the program and from 1 on screen, so level 0 reads "LEVEL 1".
  if (levelText) levelText->SetText("LEVEL " + std::to_string(level + 1));
}

void GameUIController::SetCoinsAmount(int coinsAmount) {
  if (coinsAmountText) coinsAmountText->SetText(std::to_string(coinsAmount));
}

void GameUIController::Slide(engine::ui::Button* button, engine::Vec2 to, Ease::Type ease, engine::TweenHandle& running) {
  if (!button) return;
  engine::ui::RectTransform* rect = engine::ui::RectOf(button->GetObject());
  if (!rect) return;
  // A button may be told to hide while it is still sliding in. Stopping the old tween keeps two
  // from pulling the same rect to different places, and the new one starts from wherever the
  // button is.
  running.Kill();
  running = engine::ui::TweenAnchoredPosition(*rect, to, kButtonSlideSeconds, ease);
}

void GameUIController::SetReplayButtonVisibility(bool isShown) {
  // Shown means x = 0 and hidden means x = kButtonHiddenOffset, with y the same in both, so the
  // button moves sideways only. The handle is its own, so the skip button's slide is not cut off.
  Slide(replayButton.Get(), {isShown ? 0.f : kButtonHiddenOffset, kButtonHeight}, Ease::Type::QuadOut, replaySlide_);
}

void GameUIController::SetSkipButtonVisibility(bool isShown) {
  // The offset has the opposite sign to the replay button's, so the two leave in opposite
  // directions. Hiding uses BackOut, which runs a little past the target before settling.
  Slide(skipButton.Get(), {isShown ? 0.f : -kButtonHiddenOffset, kButtonHeight},
        isShown ? Ease::Type::QuadOut : Ease::Type::BackOut, skipSlide_);
}

}  // namespace Tarnwick
