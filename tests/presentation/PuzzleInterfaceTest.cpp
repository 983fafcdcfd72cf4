// The puzzle's screen interface in the running scene: the level label, the reward hand-off
// through the advert keys, the replay buttons' guards, the developer buttons, leaving for the
// main menu, the black fade, canvases on wide screens, and the two-state toggle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameSceneFixture.h"
#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "kit/AudioController.h"
#include "src/puzzle/core/AdvertHandOff.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/GameAudioController.h"
#include "src/puzzle/presentation/TarnwickToggle.h"
#include "src/store/StoreUIController.h"

using namespace Tarnwick;
namespace ads = AdvertHandOff;

namespace {

// The label shows one more than the level index, so index 41 reads "LEVEL 42". Both ways of
// setting it are covered: opening a level, and calling SetLevel() directly.
TEST_F(PuzzleScene, LevelLabelCountsFromOne) {
  Open(41);
  EXPECT_EQ(Game().levelText->GetText(), "LEVEL 42");
  Open(0);
  EXPECT_EQ(Game().levelText->GetText(), "LEVEL 1");
  for (auto [index, text] : {std::pair{0, "LEVEL 1"}, {41, "LEVEL 42"}, {9, "LEVEL 10"}}) {
    UIController::SetLevel(index);
    EXPECT_EQ(Game().levelText->GetText(), text);
  }
}

// The reward travels through preferences. The press writes the request key and notes in
// rewardValue what the reward is for, the test answers in the advert's place, and the next frame
// collects the answer. A further second of running shows that one answer gives one skip.
TEST_F(PuzzleScene, AWatchedSkipRewardSkipsOnceAndResetsTheKeys) {
  Open();
  Play();
  ASSERT_TRUE(Press("GamePlayMenuReward"));
  EXPECT_EQ(engine::Prefs::GetInt(ads::kRewardAdCallDB), 1);
  EXPECT_EQ(Game().rewardValue, GameUIController::kRewardSkipLevel);

  // Starting at 5 makes the reset visible: without it, one more count would give 6 instead of the
  // 2 expected below.
  LevelController::adServingCounter = 5;
  engine::Prefs::SetInt(ads::kAdServingStartLotwhirl, 1);
  engine::Prefs::SetInt(ads::kRewardWacthed, ads::kRewardEarned);
  Frame();
  EXPECT_TRUE(GameController::WinStage()) << "the level was skipped";
  EXPECT_EQ(engine::Prefs::GetInt(ads::kRewardWacthed), 0);
  // Reset to 1 by the hand-off, then the skipped level's end counts once more.
  EXPECT_EQ(LevelController::adServingCounter, 2);
  // Read after the skip has happened, so a second skip during the next second would show as a
  // changed id.
  const int actual = GameController::ActualLevelId();
  Run(1);
  EXPECT_EQ(GameController::ActualLevelId(), actual) << "skipped once, not again";
}

// The earned answer is collected only when rewardValue asks for the skip. With 2 the stage is not
// won and the key keeps its value through 0.2 seconds of frames; clearing it here would lose the
// reward.
TEST_F(PuzzleScene, AWatchedRewardForSomethingElseIsLeftInTheStore) {
  Open();
  Play();
  Game().rewardValue = 2;
  engine::Prefs::SetInt(ads::kRewardWacthed, ads::kRewardEarned);
  Run(0.2f);
  EXPECT_FALSE(GameController::WinStage());
  EXPECT_EQ(engine::Prefs::GetInt(ads::kRewardWacthed), ads::kRewardEarned);
}

// Each answer is used up in one frame: its panel opens and the key goes back to 0. The first case
// also sets kRewardCompleted beforehand, to show that it is cleared together with the answer.
TEST_F(PuzzleScene, UnavailableOrOfflineRewardsShowTheirPanels) {
  Open();
  engine::Prefs::SetInt(ads::kRewardCompleted, 1);
  engine::Prefs::SetInt(ads::kRewardWacthed, ads::kRewardNotAvailable);
  Frame();
  EXPECT_TRUE(Shown(Ui().rewardNotAvailablePanel));
  EXPECT_EQ(engine::Prefs::GetInt(ads::kRewardWacthed), 0);
  EXPECT_EQ(engine::Prefs::GetInt(ads::kRewardCompleted), 0);
  ASSERT_TRUE(Press("CloseRewardNotAvailablePanel"));
  EXPECT_FALSE(Shown(Ui().rewardNotAvailablePanel));

  engine::Prefs::SetInt(ads::kRewardWacthed, ads::kRewardNoNetwork);
  Frame();
  EXPECT_TRUE(Shown(Ui().noInternetPanel));
  EXPECT_EQ(engine::Prefs::GetInt(ads::kRewardWacthed), 0);
  // PanelsState() reports the same panel by name and has to agree with the object itself.
  EXPECT_EQ(UIController::PanelsState()["noInternet"], true);
}

// Press() succeeds both times, so the guard lies in what the button does and not in whether it can
// be pressed. Without permission the panels stay as they were; with it, game over gives way to the
// main menu panel.
TEST_F(PuzzleScene, GameOverReplayNeedsAReplayPermission) {
  Open();
  Play();
  // The game-over arrangement is made by hand, without losing a level. It is the opposite of what
  // a replay leaves, so a replay that slipped through would show.
  Ui().gameOverPanel->SetActive(true);
  Ui().mainMenuPanel->SetActive(false);
  UITouchHandler::SetCanReplay(false);
  ASSERT_TRUE(Press("GameOverReplayButton"));
  EXPECT_TRUE(Shown(Ui().gameOverPanel));
  EXPECT_FALSE(Shown(Ui().mainMenuPanel));

  UITouchHandler::SetCanReplay(true);
  // Input is switched off first, so the last check can pass only if the replay itself turned it on
  // again.
  UITouchHandler::SetEnabled(false);
  ASSERT_TRUE(Press("GameOverReplayButton"));
  EXPECT_FALSE(Shown(Ui().gameOverPanel));
  EXPECT_TRUE(Shown(Ui().mainMenuPanel));
  // The replay builds the level with a transition, which gives input back after a second.
  Run(1.1f);
  EXPECT_TRUE(UITouchHandler::Enabled());
}

// The first level with a move budget, or -1.
int FirstMoveLimitedLevel() {
  // Asks for the indices 0 to 59 in rising order and stops at the first hit.
  for (int level = 0; level < 60; ++level)
    if (GameController::HasMoveBudget(level)) return level;
  // Both callers assert that the result is at least 0, so -1 never reaches Open() or MoveBudget().
  return -1;
}

// The budget is spent by hand, so only the replay can bring movesAmount from 0 back to the level's
// full budget.
TEST_F(PuzzleScene, GameOverReplayOnAMoveLimitedLevelRestoresItsBudget) {
  const int limited = FirstMoveLimitedLevel();
  ASSERT_GE(limited, 0);
  Open(limited);
  Play();
  UITouchHandler::movesAmount = 0;
  UITouchHandler::SetCanReplay(true);
  Ui().gameOverPanel->SetActive(true);
  ASSERT_TRUE(Press("GameOverReplayButton"));
  EXPECT_EQ(UITouchHandler::movesAmount, GameController::MoveBudget(limited));
  EXPECT_TRUE(Shown(Ui().movesLeft));
}

// The number is read from the text on the "Count" child. The same text component is read again
// after the change, so the display must update it in place.
TEST_F(PuzzleScene, TheMovesDisplayOfALimitedLevelShowsTheMovesLeft) {
  const int limited = FirstMoveLimitedLevel();
  ASSERT_GE(limited, 0);
  Open(limited);
  Play();
  ASSERT_TRUE(Shown(Ui().movesLeft));
  engine::Transform* count = Ui().movesLeft->GetTransform().Find("Count");
  ASSERT_NE(count, nullptr);
  const engine::ui::Text* text = count->Object().GetComponent<engine::ui::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetText(), std::to_string(GameController::MoveBudget(limited)));
  // Takes one move away without moving a car. A budget of 10 would read "10" before this and "9"
  // after one frame.
  UITouchHandler::movesAmount = GameController::MoveBudget(limited) - 1;
  Frame();
  EXPECT_EQ(text->GetText(), std::to_string(GameController::MoveBudget(limited) - 1));
}

// Brings up the message, gathers the boxes of the visible in-game controls, and compares both of
// its texts with each box. Controls that may be hidden at this point are switched on first,
// because the gathering skips inactive objects.
TEST_F(PuzzleScene, TheModeCompleteMessageKeepsClearOfTheControlsAndTheMovesDisplay) {
  Open(5);
  GameController::SetCurrentLevelId(GameController::LevelDatabase()->LevelsCount());  // past the last level
  Play();
  ASSERT_TRUE(Shown(Ui().modeComplete));
  // After the last level the message stays up on later ones, limited ones too.
  Ui().movesLeft->SetActive(true);
  Game().replayButton->GetObject().SetActive(true);
  Frame();
  auto rectOf = [](engine::SceneObject& o) { return o.GetComponent<engine::ui::RectTransform>()->ScreenRect(); };
  // Strict comparisons let boxes touch: one spanning y 0 to 100 and one spanning 100 to 200 do not
  // overlap, since 100 < 100 is false.
  auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  // What the in-game interface shows under it (the store screen opens above it).
  auto inGameUi = [](const engine::SceneObject& o) {
    // The walk starts at the object itself and climbs until it meets "GameUI" or runs out of
    // parents.
    for (const engine::Transform* t = &o.GetTransform(); t; t = t->Parent())
      if (t->Object().Name() == "GameUI") return true;
    return false;
  };
  // The moves display is put in directly, so it is checked whether or not the search below would
  // pick it up.
  std::vector<engine::SceneObject*> controls = {Ui().movesLeft.Get()};
  // Buttons are found by their component; the coin counter and the level label are found by name.
  // Renaming either of those two would quietly drop it from the check.
  for (const auto& o : engine::SceneObject::All())
    if (o->ActiveInHierarchy() && inGameUi(*o) &&
        (o->GetComponent<engine::ui::Button>() || o->Name() == "CoinsCounter" || o->Name() == "LevelText"))
      controls.push_back(o.get());
  // Keeps the test from passing on a nearly empty list: at least six entries are needed, the moves
  // display among them.
  ASSERT_GT(controls.size(), 5u);
  for (const char* part : {"titleText", "subtitleText"}) {
    engine::Transform* t = Ui().modeComplete->GetTransform().Find(part);
    ASSERT_NE(t, nullptr) << part;
    const engine::Rect text = rectOf(t->Object());
    // A text moved clear of the controls must not slip past the edge of the screen at y 0 instead.
    EXPECT_GE(text.y, 0.f) << part;
    for (engine::SceneObject* control : controls)
      EXPECT_FALSE(overlap(text, rectOf(*control))) << part << " covers " << control->Name();
  }
  // A level's hint shows in the same band for a few seconds; it is drawn above the message.
  const auto* hints = Tarnwick::UIController::GameUI()->mainCanvas.Get();
  ASSERT_NE(hints, nullptr);
  EXPECT_GT(hints->SortOrder(), Ui().modeComplete->GetComponent<engine::ui::Canvas>()->SortOrder());
}

TEST_F(PuzzleScene, TopReplayDuringTheWinStageHidesAndDisallowsReplays) {
  Open();
  Play();
  GameController::SkipLevel();
  Run(0.2f);
  ASSERT_TRUE(GameController::WinStage());
  // Permission is given and the button shown after the win stage has begun, so both are the
  // opposite of the expected end and the press has to undo them.
  UITouchHandler::SetCanReplay(true);
  UIController::SetReplayButtonVisibility(true);
  // The button slides, so the test waits for it to arrive before pressing, and again before
  // reading its final place.
  Run(0.6f);
  ASSERT_TRUE(Press("ReplayButton"));
  Run(0.6f);
  EXPECT_FALSE(UITouchHandler::CanReplay());
  EXPECT_FLOAT_EQ(engine::ui::RectOf(Game().replayButton->GetObject())->AnchoredPosition().x,
                  GameUIController::kButtonHiddenOffset);
}

// isReplaying is static and so outlives the scene. If an interrupted rebuild left it true, the
// next visit would start as though a replay were still running. The test leaves halfway, returns,
// and then follows a second replay to its end.
TEST_F(PuzzleScene, LeavingThePuzzleDuringAReplayLeavesReplayWorkingOnTheNextVisit) {
  Open();
  Play();
  UITouchHandler::SetCanReplay(true);  // as after a first move
  ASSERT_TRUE(Press("ReplayButton"));
  ASSERT_TRUE(LevelController::isReplaying);
  // Off to the main menu while the cars are still being rebuilt, and back into the puzzle.
  engine::Scenes::LoadNow("mainmenu");
  Run(0.5f);
  Open();
  Play();
  EXPECT_FALSE(LevelController::isReplaying);
  // Reports car 0 as gone without driving it off, which gives the replay something to bring back.
  LevelController::MovableFinished(*LevelObjectsSpawner::GetCar(0));  // one car has left
  UITouchHandler::SetCanReplay(true);
  ASSERT_TRUE(Press("ReplayButton"));
  EXPECT_TRUE(LevelController::isReplaying) << "the replay button replays again";
  Run(2.5f);
  EXPECT_FALSE(LevelController::isReplaying);
  EXPECT_EQ(LevelObjectsSpawner::MovablesCount(), static_cast<int>(LevelController::CurrentLevel()->MovableObjects().size()))
      << "the car that left is back";
}

// Shown, both buttons stand at x 0; hidden, the replay button goes to 200 and the skip button to
// -200, with y staying at 470. Each check waits 0.6 seconds, because an earlier reading could
// catch a button on its way.
TEST_F(PuzzleScene, TopButtonsSlideBetweenTheirPlaces) {
  Open();
  auto x = [](const engine::Ref<engine::ui::Button>& b) { return engine::ui::RectOf(b->GetObject())->AnchoredPosition(); };
  UIController::SetReplayButtonVisibility(true);
  UIController::SetSkipButtonVisibility(true);
  Run(0.6f);
  EXPECT_EQ(x(Game().replayButton), (engine::Vec2{0, 470}));
  EXPECT_EQ(x(Game().skipButton), (engine::Vec2{0, 470}));
  UIController::SetReplayButtonVisibility(false);
  UIController::SetSkipButtonVisibility(false);
  Run(0.6f);
  EXPECT_EQ(x(Game().replayButton), (engine::Vec2{200, 470}));
  EXPECT_EQ(x(Game().skipButton), (engine::Vec2{-200, 470}));
}

// The option and the preference each open the panel on their own. The scene is opened again after
// each change, so the panel is judged as a fresh visit sets it up.
TEST_F(PuzzleScene, DeveloperPanelShowsOnlyWhenADeveloperAsksForIt) {
  Open(3);
  EXPECT_FALSE(Game().devPanel->GetObject().ActiveSelf()) << "players never see the developer panel";
  // Press() gives false here because the button sits in the hidden panel.
  EXPECT_FALSE(Press("NextLevelButton"));
  engine::Application::SetOption("dev", "1");
  Open(3);
  EXPECT_TRUE(Game().devPanel->GetObject().ActiveSelf()) << "--dev";
  // The option is cleared before the preference is set, so the last check rests on the preference
  // alone.
  engine::Application::SetOption("dev", "");
  engine::Prefs::SetInt(GameUIController::kDeveloperControls, 1);
  Open(3);
  EXPECT_TRUE(Game().devPanel->GetObject().ActiveSelf()) << "the designer's preference";
}

// The level buttons still accept the press but leave the level at 3 during the win stage.
// HideButton is not held back by it.
TEST_F(PuzzleScene, DeveloperLevelButtonsRestDuringTheWinStage) {
  engine::Prefs::SetInt(GameUIController::kDeveloperControls, 1);
  Open(3);
  Play();
  GameController::SkipLevel();
  Run(0.2f);
  ASSERT_TRUE(GameController::WinStage());
  for (const char* name : {"FirstLevelButton", "PreviousLevel", "NextLevelButton"}) {
    ASSERT_TRUE(Press(name)) << name;
    EXPECT_EQ(GameController::ActualLevelId(), 3) << name;
  }
  ASSERT_TRUE(Press("HideButton"));
  EXPECT_FALSE(Game().devPanel->GetObject().ActiveSelf());
}

// Goes from 3 to 2, then to 0. Starting the second press from 2 tells the two buttons apart, since
// another step back would give 1.
TEST_F(PuzzleScene, DeveloperLevelButtonsNavigateWhilePlaying) {
  engine::Prefs::SetInt(GameUIController::kDeveloperControls, 1);
  Open(3);
  Play();
  ASSERT_TRUE(Press("PreviousLevel"));
  EXPECT_EQ(GameController::ActualLevelId(), 2);
  ASSERT_TRUE(Press("FirstLevelButton"));
  EXPECT_EQ(GameController::ActualLevelId(), 0);
}

// No frame is run between the press and the first three checks, so the panel, the advert request
// and the turn are expected from the press itself. The scene change may take up to 0.2 seconds.
TEST_F(PuzzleScene, MainMenuShowsLoadingRequestsTheAdvertAndTurnsTheScreen) {
  Open();
  engine::Prefs::SetInt(ads::kAdServingStart, 1);
  ASSERT_TRUE(engine::ui::PressButton("MainMenu"));
  EXPECT_TRUE(Shown(Ui().loadingPanel));
  EXPECT_EQ(engine::Prefs::GetInt(ads::kLvlCompleteAdCallDB), 1);
  EXPECT_EQ(engine::Screen::Orientation(), engine::ScreenOrientation::LandscapeLeft);
  Run(0.2f);
  EXPECT_EQ(engine::Scenes::Active().name, "mainmenu");
}

TEST_F(PuzzleScene, TheBlackFadeRunsOnceAtStart) {
  Open();
  Frame();
  ASSERT_TRUE(UIController::BlackFadeCanvas());
  EXPECT_TRUE(UIController::BlackFadeCanvas()->Enabled());
  Run(0.6f);
  EXPECT_FLOAT_EQ(UIController::BlackFadePanel()->Alpha(), 0.f);
  EXPECT_FALSE(UIController::BlackFadeCanvas()->Enabled());

  bool ran = false;
  // The action waits until the screen is covered: not yet run at 0.2 seconds, done by 0.4, and the
  // fade canvas is off again by 0.8.
  Ui().DoHidden([&] { ran = true; });
  Run(0.2f);
  EXPECT_FALSE(ran);
  Run(0.2f);
  EXPECT_TRUE(ran);
  Run(0.4f);
  EXPECT_FALSE(UIController::BlackFadeCanvas()->Enabled());
}

// The same scene on a landscape screen, where the width is the longer side.
class WidePuzzleScene : public PuzzleScene {
 protected:
  // GoogleTest constructs the fixture before calling SetUp(), so the size is already in place when
  // the set-up runs.
  WidePuzzleScene() { width_ = 1920, height_ = 1080; }
};

// A match of 1 ties the canvas scale to the height, which leaves the width free to grow past 1080
// units.
TEST_F(WidePuzzleScene, CanvasesMatchTheHeightOnWideScreens) {
  Open();
  EXPECT_FLOAT_EQ(Game().CanvasScaler()->MatchWidthOrHeight(), 1.f);
  EXPECT_GT(Game().CanvasWidth(), 1080.f);
}

// A match of 0 ties the scale to the width, so the canvas stays 1080 units wide.
TEST_F(PuzzleScene, CanvasesKeepTheirMatchOnTallScreens) {
  Open();
  EXPECT_FLOAT_EQ(Game().CanvasScaler()->MatchWidthOrHeight(), 0.f);
  EXPECT_FLOAT_EQ(Game().CanvasWidth(), 1080.f);
}

// Runs the same steps for both settings. With clickOnly off the listener hears false from
// SetValue() and true from the click; with it on, just the click's true. The value and the sprite
// change either way.
TEST(TarnwickToggle, ClickOnlyTogglesTellOnlyOfClicks) {
  // There is no fixture behind this test, so it clears the engine itself.
  engine::Engine::Reset();
  struct Case {
    bool clickOnly;
    std::vector<bool> heard;  // after SetValue(false), then a click
  };
  for (const Case& c : {Case{false, {false, true}}, Case{true, {true}}}) {
    engine::ui::Image* image = nullptr;
    TarnwickToggle* toggle = nullptr;
    {
      engine::ConstructionScope scope;  // set up before its creation callback
      engine::SceneObject* o = engine::ui::CreateElement("Toggle", nullptr);
      image = o->AddComponent<engine::ui::Image>();
      toggle = o->AddComponent<TarnwickToggle>();
      toggle->trueSprite = "ui/toggle_on";
      toggle->falseSprite = "ui/toggle_off";
      toggle->clickOnly = c.clickOnly;
    }
    std::vector<bool> heard;
    // Listening starts before the first frame, so a notice sent during that frame would land in
    // heard and fail the comparison.
    toggle->onValueChange.AddListener([&](bool v) { heard.push_back(v); });
    engine::Engine::Get().Frame();
    EXPECT_EQ(image->Sprite(), "ui/toggle_on");
    toggle->SetValue(false);
    EXPECT_EQ(image->Sprite(), "ui/toggle_off");
    toggle->Click();
    EXPECT_TRUE(toggle->Value());
    EXPECT_EQ(heard, c.heard) << "clickOnly " << c.clickOnly;
    // The value is true at this point, so a click that got through would turn it to false.
    toggle->SetInteractable(false);
    toggle->Click();
    EXPECT_TRUE(toggle->Value()) << "a toggle that is not interactable ignores clicks";
  }
}

}  // namespace

namespace {

TEST_F(PuzzleScene, TheDumpReportsTutorialPanelsStoreAndSounds) {
  Open();
  // Taking a dump empties its list of sounds. This one is thrown away so that the next holds just
  // the shop button's sound.
  engine::Dump::Take();
  ASSERT_TRUE(Press("ShopButton"));
  Run(1);
  const nlohmann::json puzzle = engine::Dump::Take()["puzzle"];
  EXPECT_EQ(puzzle["tutorialActive"], false);
  // A step of -1 means that no tutorial is running.
  EXPECT_EQ(puzzle["tutorialStep"], -1);
  EXPECT_EQ(puzzle["panels"]["mainMenu"], true);
  EXPECT_EQ(puzzle["panels"]["gameOver"], false);
  const nlohmann::json& store = puzzle["store"];
  EXPECT_EQ(store["open"], true);
  EXPECT_EQ(store["tab"], "CharacterSkin");
  EXPECT_EQ(store["owned"], nlohmann::json({3, 7}));
  EXPECT_EQ(store["selectedCharacterSkinId"], 3);
  ASSERT_EQ(puzzle["sounds"].size(), 1u);
  EXPECT_EQ(puzzle["sounds"][0]["clip"], "button");
  EXPECT_EQ(puzzle["sounds"][0]["pitch"], 1.0);
  Frame();
  EXPECT_TRUE(engine::Dump::Take()["puzzle"]["sounds"].empty()) << "only the sounds since the last dump";
}

// The screen is 1920 pixels high and the safe area covers 1800 from y 0, which leaves 1920 - 1800
// = 120 at the top. Both panels must move down by that much, hence -120.
TEST_F(PuzzleScene, TheTopControlsSitBelowTheUnsafeTopOfTheScreen) {
  engine::Screen::SetSafeArea({0, 0, 1080, 1800});
  Open();
  EXPECT_FLOAT_EQ(UIController::SafeAreaTopOffset(), 120.f);
  EXPECT_FLOAT_EQ(Game().safeAreaPanel->AnchoredPosition().y, -120.f);
  EXPECT_FLOAT_EQ(Tarnwick::StoreUIController::Instance()->safeArea->AnchoredPosition().y, -120.f);
}

}  // namespace

namespace {

// Each switch is checked by its saved setting and by its effect: a sound or vibration asked for
// while it is off must leave no trace. Loading the scene again then shows that the icon follows
// the saved setting.
TEST_F(PuzzleScene, SoundAndVibrationSwitchesWriteTheSettings) {
  Open();
  Run(0.2f);
  // Drops the sounds recorded while the scene opened, so the empty check below concerns the later
  // ones.
  Tarnwick::AudioController::TakePlayedSounds();
  ASSERT_TRUE(Press("SoundToggle"));
  EXPECT_FLOAT_EQ(PrefsSettings::GetFloat(PrefsSettings::Key::Volume), 0.f);
  Tarnwick::GameAudioController::PlayButtonAudio();
  EXPECT_TRUE(Tarnwick::AudioController::TakePlayedSounds().empty());

  ASSERT_TRUE(Press("VibrationToggle"));
  EXPECT_FALSE(PrefsSettings::GetBool(PrefsSettings::Key::Vibration));
  // Reading the vibrations is compared by length, so any felt earlier do not matter.
  const size_t felt = Tarnwick::AudioController::Vibrations().size();
  Run(0.1f);
  Tarnwick::GameAudioController::VibrateShort();
  EXPECT_EQ(Tarnwick::AudioController::Vibrations().size(), felt);

  ASSERT_TRUE(Press("SoundToggle"));
  EXPECT_FLOAT_EQ(PrefsSettings::GetFloat(PrefsSettings::Key::Volume), 1.f);
  EXPECT_FLOAT_EQ(Tarnwick::AudioController::Volume(), 1.f);
  // The next visit shows the switches as they were left.
  engine::Scenes::LoadNow("Game");
  Run(0.2f);
  auto* icon = engine::SceneObject::Find("VibrationToggle")->GetTransform().Find("Icon");
  EXPECT_EQ(icon->Object().GetComponent<engine::ui::Image>()->Sprite(), "icon/vibration_off");
}

}  // namespace
