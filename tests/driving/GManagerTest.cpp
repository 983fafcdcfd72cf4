// The driving level manager on the fixture levels (0: an open road to the bay, 1: a wall
// across the road, 2: a round marker on the road; 2 is the last level).
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/ui/Controls.h"
#include "kit/ControlSettings.h"
#include "kit/ads/TestAdProvider.h"
#include "src/ads/adsManager.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;
using engine::Prefs;

class Manager : public DrivingScene {
 protected:
  // Drives level 0 straight into its bay; the win sequence then takes 3 s.
  void DriveIntoTheBay() {
    // The gas stays down until the win makes the car's body kinematic, which is what `Frozen`
    // reads. A failed assertion here returns from this helper, not from the test that called it.
    Key("up", true);
    ASSERT_TRUE(RunUntil(Frozen, 10.f)) << "never reached the bay";
    Key("up", false);
  }
  // Leaves the game as the complete panel does, with time scale and volume at 0. A test that goes
  // on in the same scene has to start the clock again itself.
  void Win() {
    DriveIntoTheBay();
    Run(3.1f);
    ASSERT_EQ(Panel(), "complete");
  }
  // Tells a reloaded driving scene from the one before it, since both carry the same name.
  static uint32_t Serial() { return engine::Scenes::Active().serial; }
};

// Level 1 and car 2 differ on purpose: with equal numbers, a mix-up of the two choices would pass
// unnoticed.
TEST_F(Manager, CreationPlacesTheChosenCarOnTheChosenLevel) {
  Load(1, 2);
  EXPECT_EQ(Car(), gm()->players[2].Get());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gm()->players[static_cast<size_t>(i)]->ActiveSelf(), i == 2) << i;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gm()->Levels[static_cast<size_t>(i)]->ActiveSelf(), i == 1) << i;
  // `Load` has already run a frame, so the place is compared with a small tolerance. The height is
  // left out.
  engine::Vec3 p = Car()->GetTransform().Position();
  EXPECT_NEAR(p.x, 0.f, 0.05f);
  EXPECT_NEAR(p.z, -15.f, 0.05f);
  // The garage stand: child 4 of every car but the first, whose stand is child 5.
  auto& children = Car()->GetTransform().Children();
  // The name is checked before the state, so a change in the order of the children shows up as
  // such and not as a stand left visible.
  EXPECT_EQ(children[4]->Object().Name(), "Stand");
  EXPECT_FALSE(children[4]->Object().ActiveSelf());
  EXPECT_EQ(Counter(), "0/3");
  EXPECT_EQ(Panel(), "none");
}

// Child 4 of this car is another part and has to stay visible, so hiding child 4 on every car
// would break the first one.
TEST_F(Manager, FirstCarHidesItsStandAtChildFive) {
  Load(0, 0);
  auto& children = Car()->GetTransform().Children();
  EXPECT_EQ(children[5]->Object().Name(), "Stand");
  EXPECT_FALSE(children[5]->Object().ActiveSelf());
  EXPECT_TRUE(children[4]->Object().ActiveSelf());
}

// The scene holds levels 0 to 2 and cars 0 to 3. The fallback is also written back to the two
// static choices, so code that reads them later sees the level and car in use.
TEST_F(Manager, AChoiceTheSceneDoesNotHoldFallsBackToTheFirst) {
  Load(7, 9);
  EXPECT_EQ(MissionSelection_CS::levelno, 0);
  EXPECT_EQ(MainMenu::currentcar, 0);
  EXPECT_TRUE(gm()->Levels[0]->ActiveSelf());
  EXPECT_TRUE(Car()->ActiveSelf());
}

TEST_F(Manager, WinningLevelZeroTheFirstTimeUnlocksAndPaysOnce) {
  Load(0);
  DriveIntoTheBay();
  EXPECT_TRUE(gm()->loading->ActiveSelf());
  EXPECT_FALSE(gm()->gameplaypannel->ActiveSelf());
  // The bay goes away with the win, so the standing car cannot set it off again.
  EXPECT_FALSE(gm()->finishpoint[0]->ActiveSelf());
  // Paid as the car stops, before the panel: the app may be closed under the cover.
  EXPECT_EQ(Prefs::GetInt("Level0"), 1);
  EXPECT_EQ(Prefs::GetInt("gamecoins"), 500);
  Run(3.1f);
  EXPECT_EQ(Panel(), "complete");
  EXPECT_EQ(Prefs::GetInt("Level0"), 1);
  // Holds the level now open, one past the level won: 0 + 1 = 1.
  EXPECT_EQ(Prefs::GetInt("LatestLevelPlayed", -1), 1);
  EXPECT_EQ(Prefs::GetInt("gamecoins"), 500);
  // Under the panel both the clock and the sound stand still.
  EXPECT_EQ(engine::Time::Scale(), 0.f);
  EXPECT_EQ(engine::AudioListener::Volume(), 0.f);

  // The rating prompt runs the win sequence again: the panel comes back, no more coins.
  for (const char* name : {"rates", "later"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(engine::ui::PressButton(name));
    Run(3.1f);
    EXPECT_EQ(Panel(), "complete");
    EXPECT_EQ(engine::Time::Scale(), 0.f);
    EXPECT_EQ(Prefs::GetInt("gamecoins"), 500);
  }
  // The default of -1 tells a stored 0 from a key that was not written.
  EXPECT_EQ(Prefs::GetInt("rates", -1), 0);
}

TEST_F(Manager, TouchingTheSpotAgainPaysNothingMore) {
  Load(0);
  Win();
  // The win stopped the clock, and the sequence needs it running to reach its panel again.
  engine::Time::SetScale(1);
  // The car is frozen and the bay switched off, so the referee is handed the finish object
  // directly instead of through a collision.
  Referee()->Judge(gm()->finishpoint[0]->GetTransform().Find("Finish")->Object());
  Run(3.1f);
  EXPECT_EQ(Panel(), "complete");
  EXPECT_EQ(Prefs::GetInt("gamecoins"), 500);
}

// Winning level 0 would open level 1, but 2 is already stored and the higher one stays. The pay
// does not depend on that: 120 + 500 = 620.
TEST_F(Manager, WinningAnEarlierLevelAgainPaysButKeepsTheLatest) {
  Prefs::SetInt("LatestLevelPlayed", 2);
  Prefs::SetInt("gamecoins", 120);
  Load(0);
  Win();
  EXPECT_EQ(Prefs::GetInt("LatestLevelPlayed"), 2);
  EXPECT_EQ(Prefs::GetInt("gamecoins"), 620);
  EXPECT_EQ(Prefs::GetInt("Level0"), 1);
}

// A balance a damaged save left past the range: the win's pay saturates, a debt reads as none.
TEST_F(Manager, AWinPaysWithinTheBalancesRange) {
  // Adding 500 to INT32_MAX - 100 would overflow, so the balance stops at INT32_MAX. A balance of
  // -300 counts as 0 and ends at 500, not 200. The second pass finds level 0 already won and is
  // paid all the same, because a new load may pay again.
  const struct {
    int saved, paid;
  } cases[] = {{INT32_MAX - 100, INT32_MAX}, {-300, 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.saved);
    Prefs::SetInt("gamecoins", c.saved);
    Load(0);
    Win();
    EXPECT_EQ(Prefs::GetInt("gamecoins"), c.paid);
  }
}

TEST_F(Manager, LeavingTheWinScreenGivesTheSoundBack) {
  for (const char* leave : {"next", "retry", "home", "buy_car"}) {
    SCOPED_TRACE(leave);
    // Each button leaves the scene or starts to, so every pass needs a newly won level.
    Load(0);
    Win();
    ASSERT_EQ(engine::AudioListener::Volume(), 0.f);
    ASSERT_TRUE(engine::ui::PressButton(leave));
    // No frame runs between the press and these checks, so the button itself has to restore sound
    // and time, even where the scene changes seconds later.
    EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
    EXPECT_EQ(engine::Time::Scale(), 1.f);
  }
}

// The next level is the same scene loaded again with a higher `levelno`, so the scene name alone
// would not show the move.
TEST_F(Manager, NextGoesToTheFollowingLevelAndOnTheLastActsAsHome) {
  Load(0);
  Win();
  ASSERT_TRUE(engine::ui::PressButton("next"));
  Run(0.1f);
  EXPECT_EQ(engine::Scenes::Active().name, content::kDrivingScene);
  EXPECT_EQ(MissionSelection_CS::levelno, 1);
  EXPECT_TRUE(gm()->Levels[1]->ActiveSelf());

  Load(2);
  // Called directly because the level has not been won and no panel offers the button. The number
  // stays at 2, and the scene leaves for the menu after 4 s: still here at 3.9, gone at 4.1.
  gm()->buttons("next");
  EXPECT_EQ(MissionSelection_CS::levelno, 2);
  EXPECT_TRUE(gm()->loading->ActiveSelf());
  Run(3.9f);
  EXPECT_EQ(engine::Scenes::Active().name, content::kDrivingScene);
  Run(0.2f);
  EXPECT_EQ(engine::Scenes::Active().name, content::kMainMenuScene);
}

// The checks at 5.8 s and 6.1 s bracket the delay. The serial has to tell the two scenes apart, as
// the name is the same before and after.
TEST_F(Manager, RetryReloadsAfterSixSecondsWhileTheLevelRunsOn) {
  Load(0);
  const uint32_t before = Serial();
  gm()->buttons("retry");
  EXPECT_TRUE(gm()->loading->ActiveSelf());
  Key("up", true);
  Run(5.8f);
  EXPECT_EQ(Serial(), before);
  EXPECT_GT(Car()->GetTransform().Position().z, -10.f) << "the car drove on under the cover";
  Run(0.3f);
  EXPECT_NE(Serial(), before);
  EXPECT_EQ(engine::Scenes::Active().name, content::kDrivingScene);
  Key("up", false);
}

// `iscarbuy` is static and outlives the scene, which is how the wish reaches the menu.
TEST_F(Manager, BuyCarLeavesAtOnceForTheGarage) {
  Load(0);
  gm()->buttons("buy_car");
  EXPECT_TRUE(GManager::iscarbuy);
  EXPECT_EQ(Prefs::GetInt("meri"), 1);
  // One frame is enough here, where home and retry wait for seconds under the cover.
  engine::Engine::Get().RunFrames(1);
  EXPECT_EQ(engine::Scenes::Active().name, content::kMainMenuScene);
  EXPECT_TRUE(GManager::iscarbuy) << "the menu reads it; the next driving scene clears it";
  Load(0);
  EXPECT_FALSE(GManager::iscarbuy);
}

// The checks at 0.7 s and 0.8 s bracket the delay. Until the panel shows, the clock runs on and
// the advert cover stands in its place.
TEST_F(Manager, PauseShowsItsPanelThreeQuartersOfASecondLaterAndResumeLeavesIt) {
  Load(0);
  ASSERT_TRUE(engine::ui::PressButton("pause"));
  EXPECT_TRUE(gm()->ADloadingPanel->ActiveSelf());
  Run(0.7f);
  EXPECT_EQ(Panel(), "none");
  EXPECT_EQ(engine::Time::Scale(), 1.f);
  Run(0.1f);
  EXPECT_EQ(Panel(), "pause");
  EXPECT_FALSE(gm()->ADloadingPanel->ActiveSelf());
  EXPECT_EQ(engine::Time::Scale(), 0.f);
  ASSERT_TRUE(engine::ui::PressButton("resume"));
  EXPECT_EQ(Panel(), "none");
  EXPECT_EQ(engine::Time::Scale(), 1.f);
}

TEST_F(Manager, PausePressedTwiceIsOnePause) {
  Load(0);
  gm()->buttons("pause");
  Run(0.3f);
  // A second countdown started here would end at 0.3 + 0.75 = 1.05 s. The panel is resumed at 0.8
  // s and the test runs one second more, so a leftover countdown would bring the panel back and
  // stop the clock.
  gm()->buttons("pause");
  Run(0.5f);
  ASSERT_EQ(Panel(), "pause");
  ASSERT_TRUE(engine::ui::PressButton("resume"));
  Run(1.f);
  EXPECT_EQ(Panel(), "none");
  EXPECT_EQ(engine::Time::Scale(), 1.f);
}

TEST_F(Manager, ThePausePanelLeadsOnToTheNextLevelOrToTheGarage) {
  // An assertion that fails in here leaves the lambda and not the test, and the steps after it
  // still run.
  auto pause = [] {
    ASSERT_TRUE(engine::ui::PressButton("pause"));
    Run(0.8f);
    ASSERT_EQ(Panel(), "pause");
  };
  Load(0);
  pause();
  ASSERT_TRUE(engine::ui::PressButton("next"));
  Run(0.1f);
  EXPECT_EQ(engine::Scenes::Active().name, content::kDrivingScene);
  EXPECT_EQ(MissionSelection_CS::levelno, 1);
  EXPECT_TRUE(gm()->Levels[1]->ActiveSelf());
  EXPECT_EQ(Panel(), "none");
  // The pause had set the scale to 0, and the new level would stand still if the button did not
  // restore it.
  EXPECT_EQ(engine::Time::Scale(), 1.f);

  pause();
  ASSERT_TRUE(engine::ui::PressButton("buy_car"));
  Run(0.1f);
  ASSERT_EQ(engine::Scenes::Active().name, content::kMainMenuScene);
  // Needs the real menu: the bare scene that the fixture registers in its absence has no
  // `MainMenu` and would fail here.
  ASSERT_NE(MainMenu::instance.Get(), nullptr);
  EXPECT_EQ(MainMenu::instance->ShownPanel(), "garage");
  EXPECT_EQ(engine::Prefs::GetInt("meri"), 1);
  EXPECT_EQ(engine::Time::Scale(), 1.f);
}

TEST_F(Manager, ThePausePanelsVolumeHandlesStandApart) {
  Load(0);
  ASSERT_TRUE(engine::ui::PressButton("pause"));
  Run(0.8f);
  ASSERT_EQ(Panel(), "pause");
  auto handle = [](const char* slider) {
    engine::SceneObject* o = engine::SceneObject::Find(slider);
    // ASSERT cannot be used in a lambda that returns a value. A missing handle gives an empty
    // rectangle instead, and the height check below then stops the test.
    EXPECT_NE(o, nullptr) << slider;
    engine::Transform* h = o ? o->GetTransform().Find("Handle") : nullptr;
    return h ? h->Object().GetComponent<engine::ui::RectTransform>()->ScreenRect() : engine::Rect{};
  };
  const engine::Rect music = handle("MusicSlider"), sound = handle("SoundSlider");
  ASSERT_GT(music.height, 0.f);
  // One handle above the other, with a clear gap between them.
  EXPECT_GE(music.y - (sound.y + sound.height), 0.2f * music.height);
}

// Names have to match exactly, in case and in spaces. The 7 s outlast the longest delay a button
// has, the 6 s of retry, so an action started by mistake would have shown itself. Comparing the
// whole store catches a write to a key nobody thought of.
TEST_F(Manager, AnyOtherNameDoesNothing) {
  Load(0);
  const auto prefs = Prefs::ToJson();
  for (const char* name : {"", "Pause", "pause ", "skip"}) gm()->buttons(name);
  Run(7.f);
  EXPECT_EQ(Prefs::ToJson(), prefs);
  EXPECT_EQ(Panel(), "none");
  EXPECT_EQ(engine::Scenes::Active().name, content::kDrivingScene);
}

// A skip opens the next level as a win does, but the balance stays at 0.
TEST_F(Manager, SkippingByVideoUnlocksAndMovesOnWithoutCoins) {
  Load(1);
  gm()->successfullyUnlockedLevelThroughWatchVideo();
  Run(0.1f);
  EXPECT_EQ(Prefs::GetInt("Level1"), 1);
  EXPECT_EQ(Prefs::GetInt("LatestLevelPlayed"), 2);
  EXPECT_EQ(Prefs::GetInt("gamecoins"), 0);
  EXPECT_EQ(MissionSelection_CS::levelno, 2);
  EXPECT_TRUE(gm()->Levels[2]->ActiveSelf());

  // Nothing to skip to after the last level.
  const uint32_t serial = Serial();
  // Level 2 is the last one. The call neither reloads the scene nor writes the level's key.
  gm()->successfullyUnlockedLevelThroughWatchVideo();
  Run(0.1f);
  EXPECT_EQ(Serial(), serial);
  EXPECT_FALSE(Prefs::HasKey("Level2"));
}

TEST_F(Manager, NoNetworkShowsTheNoticeInsteadOfAVideo) {
  Load(0);
  engine::Application::SetReachability(engine::NetworkReachability::NotReachable);
  gm()->watchVideoBtnLevelSkip();
  EXPECT_TRUE(gm()->notAvailVideo->ActiveSelf());
  // A wish left set here would stay for a later video, which would then skip a level.
  EXPECT_FALSE(GManager::LevelSkip);
}

// The choice is stored before the load because the scene reads it as it starts. A later change
// through `ControlSetting` updates both the mode and the store.
TEST_F(Manager, ControlSchemeFollowsTheStoredChoice) {
  Prefs::SetString("control", "Steering");
  Load(0);
  EXPECT_EQ(Tarnwick::ControlSettings::Mode(), Tarnwick::ControlMode::SteeringWheel);
  EXPECT_TRUE(gm()->SteerImg->ActiveSelf());
  EXPECT_FALSE(gm()->BtnsImg->ActiveSelf());
  gm()->ControlSetting("Buttons");
  EXPECT_EQ(Tarnwick::ControlSettings::Mode(), Tarnwick::ControlMode::TouchButtons);
  EXPECT_EQ(Prefs::GetString("control"), "Buttons");
}

// The scene reads the stored scheme as the menu does: with none stored (a first start straight
// into the driving scene) the buttons are stored, used and marked; a text the game never writes
// is kept and changes nothing.
TEST_F(Manager, TheStoredSchemeIsReadAsTheMenuReadsIt) {
  using Tarnwick::ControlMode;
  using Tarnwick::ControlSettings;
  // `stored` is what the key holds before the call and `kept` what it has to hold afterwards. A
  // missing key and an empty text end alike, with the buttons stored.
  struct Case {
    const char* stored;  // nullptr: no "control" key
    const char* kept;
    ControlMode mode;
    bool steerMarked, buttonsMarked;
  } cases[] = {
      {nullptr, "Buttons", ControlMode::TouchButtons, false, true},
      {"", "Buttons", ControlMode::TouchButtons, false, true},
      {"Steering", "Steering", ControlMode::SteeringWheel, true, false},
      {"Buttons", "Buttons", ControlMode::TouchButtons, false, true},
      {"Joystick", "Joystick", ControlMode::Gyro, false, false},
  };
  Load(0);
  for (const Case& c : cases) {
    const std::string what = c.stored ? '"' + std::string(c.stored) + '"' : "no key";
    if (c.stored) Prefs::SetString("control", c.stored);
    else Prefs::DeleteKey("control");
    // Both marks are cleared and the mode is set to Gyro, which neither scheme selects. What the
    // last case left cannot pass for a result, and "Joystick" shows by the unchanged Gyro that it
    // did nothing.
    gm()->SteerImg->SetActive(false);
    gm()->BtnsImg->SetActive(false);
    ControlSettings::SetMode(ControlMode::Gyro);
    gm()->ControlSetting(Prefs::GetString("control"));
    EXPECT_EQ(Prefs::GetString("control"), c.kept) << what;
    EXPECT_EQ(ControlSettings::Mode(), c.mode) << what;
    EXPECT_EQ(gm()->SteerImg->ActiveSelf(), c.steerMarked) << what;
    EXPECT_EQ(gm()->BtnsImg->ActiveSelf(), c.buttonsMarked) << what;
  }
}

TEST_F(Manager, AFirstStartStoresUsesAndMarksTheButtons) {
  // The mode is static and can carry over from an earlier scene, so it starts on the wrong scheme
  // and the load has to replace it.
  Tarnwick::ControlSettings::SetMode(Tarnwick::ControlMode::SteeringWheel);
  Load(0);
  EXPECT_EQ(Prefs::GetString("control"), "Buttons");
  EXPECT_EQ(Tarnwick::ControlSettings::Mode(), Tarnwick::ControlMode::TouchButtons);
  EXPECT_FALSE(gm()->SteerImg->ActiveSelf());
  EXPECT_TRUE(gm()->BtnsImg->ActiveSelf());
}

// The mixer works in decibels: 20 * log10(0.1) = -20. With no sound volume stored, the scene
// stores the slider's own value, and the default of -1 would expose a missing key.
TEST_F(Manager, VolumesComeFromTheStoreOrTheSliders) {
  Prefs::SetFloat("MusicVolume", 0.1f);
  Load(0);
  float db = 0;
  ASSERT_TRUE(gm()->MusicMixer->GetFloat("Music", db));
  EXPECT_NEAR(db, -20.f, 1e-3f);
  EXPECT_FLOAT_EQ(gm()->MusicSlider->Value(), 0.1f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundVolume", -1), gm()->SoundSlider->Value());
  // Moving the slider is enough to store the volume; nothing else is called.
  gm()->SoundSlider->SetValue(0.5f);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("SoundVolume"), 0.5f);
}

TEST_F(Manager, CoinTextFollowsTheStoredBalance) {
  Load(0);
  // Written straight to the store, past the manager, so the text has to be read again from there
  // within the next frame.
  Prefs::SetInt("gamecoins", 2345);
  engine::Engine::Get().RunFrames(1);
  EXPECT_EQ(gm()->gamecoinstext->GetText(), "2345");
}

// The delay is about 5.33 s, so the panel is still away at 5.25 s and there at 5.35 s.
TEST_F(Manager, DelayedCompletePanelShowsAfterFiveAndAThirdSeconds) {
  Load(0);
  gm()->level_comp2();
  Run(5.25f);
  EXPECT_EQ(Panel(), "none");
  Run(0.1f);
  EXPECT_EQ(Panel(), "complete");
}

// The manager has to exist even with no levels, or the home button would have nothing to answer
// it. The log has to name both the file and the field, and home keeps its usual wait of 4 s.
TEST_F(Manager, ABrokenLevelsFileShowsItsProblemAndKeepsTheWayHome) {
  const auto broken = std::filesystem::path(LOTWHIRL_TEST_DATA_DIR) / "broken_levels.json";
  content::SetDrivingLevelsFile(broken);
  Load(0);
  EXPECT_TRUE(gm()->Levels.empty());
  ASSERT_NE(engine::SceneObject::Find("LevelsMissing"), nullptr);
  EXPECT_TRUE(engine::Log::Contains("broken_levels.json: levels[0].start.position"));
  ASSERT_TRUE(engine::ui::PressButton("home"));
  Run(4.1f);
  EXPECT_EQ(engine::Scenes::Active().name, content::kMainMenuScene);
}

}  // namespace

namespace {

using namespace driving_test;

// With the app's advert manager (made by the start-up scene, kept across loads) and test
// adverts that fill.
class ManagerWithAdverts : public DrivingScene {
 protected:
  // The base set-up resets the engine, so the option and the start-up scene have to come after it.
  // `Load` then changes scenes without a reset, which is why the advert manager is still there in
  // the tests.
  void SetUp() override {
    DrivingScene::SetUp();
    engine::Application::SetOption("ads", "fill");
    engine::Scenes::LoadNow(content::kStartupScene);
    Run(1.f);
    ASSERT_NE(adsManager::Instance.Get(), nullptr);
  }
};

TEST_F(ManagerWithAdverts, AWatchedVideoSkipsTheFailedLevel) {
  Load(2);
  Key("up", true);
  ASSERT_TRUE(RunUntil([] { return Panel() == "fail"; }, 8.f));
  Key("up", false);
  // The fail sequence brought up an interstitial; the player closes it first.
  ASSERT_TRUE(Tarnwick::Ads::TestAdProvider::FullScreenOpen());
  // The advert has to be closed first, since the skip button below opens a full-screen video of
  // its own.
  ASSERT_TRUE(engine::ui::PressButton("CloseTestAdvert"));
  Run(0.5f);
  ASSERT_TRUE(engine::ui::PressButton("watchVideoBtnLevelSkip"));
  EXPECT_TRUE(GManager::LevelSkip);
  ASSERT_TRUE(Tarnwick::Ads::TestAdProvider::FullScreenOpen()) << "no rewarded video showed";
  // Half a second longer than the video, so it plays to its end and the reward arrives.
  Run(Tarnwick::Ads::TestAdProvider::Settings().videoSeconds + 0.5f);
  // The reward uses up the wish even on the last level, where it opens nothing.
  EXPECT_FALSE(GManager::LevelSkip);
  EXPECT_EQ(engine::Prefs::GetInt("Level2"), 0) << "the last level has nothing to skip to";

  Load(1);
  gm()->watchVideoBtnLevelSkip();
  ASSERT_TRUE(Tarnwick::Ads::TestAdProvider::FullScreenOpen());
  // Closed before the end: no reward, and the wish to skip stays for the next video.
  Tarnwick::Ads::TestAdProvider::CloseFullScreen();
  Run(1.f);
  // The wish is cleared by a reward and not by the closing of a video, so the level is still 1 and
  // the next full video skips it.
  EXPECT_TRUE(GManager::LevelSkip);
  EXPECT_EQ(MissionSelection_CS::levelno, 1);
  gm()->watchVideoBtnLevelSkip();
  ASSERT_TRUE(Tarnwick::Ads::TestAdProvider::FullScreenOpen());
  Run(Tarnwick::Ads::TestAdProvider::Settings().videoSeconds + 0.5f);
  EXPECT_FALSE(GManager::LevelSkip);
  EXPECT_EQ(engine::Prefs::GetInt("Level1"), 1);
  EXPECT_EQ(MissionSelection_CS::levelno, 2);
  // Two videos were watched to the end and neither paid any coins.
  EXPECT_EQ(engine::Prefs::GetInt("gamecoins"), 0);
}

// Three moments of one countdown: nothing yet at 0.45 s, the interstitial by 0.55 s, the panel by
// 0.8 s. The open advert does not hold the countdown up, so the panel comes at its usual 0.75 s
// with the advert still unclosed.
TEST_F(ManagerWithAdverts, PauseBringsUpAnInterstitialBeforeItsPanel) {
  Load(0);
  gm()->buttons("pause");
  Run(0.45f);
  EXPECT_FALSE(Tarnwick::Ads::TestAdProvider::FullScreenOpen());
  Run(0.1f);
  EXPECT_TRUE(Tarnwick::Ads::TestAdProvider::FullScreenOpen()) << "an interstitial half a second in";
  EXPECT_EQ(Panel(), "none");
  Run(0.25f);
  EXPECT_EQ(Panel(), "pause");
  EXPECT_EQ(engine::Time::Scale(), 0.f);
}

}  // namespace
