// Leaving a driving level: once the player has chosen RETRY, HOME, NEXT or the garage, that choice
// is what happens, whatever the car meets on the way and whatever else was on its way (a pause,
// the win sequence); the back key has a target on every panel and none while a scene loads.
#include <gtest/gtest.h>

#include "content/BackAction.h"
#include "engine/Audio.h"
#include "engine/ui/Controls.h"
#include "tests/driving/DrivingTestScene.h"

namespace {

using namespace driving_test;
using engine::Prefs;

class Leaving : public DrivingScene {
 protected:
  static uint32_t Serial() { return engine::Scenes::Active().serial; }
  static std::string SceneName() { return engine::Scenes::Active().name; }
  static void Back() {
    Key("escape", true);
    Key("escape", false);
  }
  static void Pause() {
    ASSERT_TRUE(engine::ui::PressButton("pause"));
    Run(0.8f);
    ASSERT_EQ(Panel(), "pause");
  }
  // Level 0 with the pedal down until the car is well on its way to the bay, which it reaches
  // a couple of seconds later if nothing stops it.
  static void RollTowardsTheBay() {
    Key("up", true);
    ASSERT_TRUE(RunUntil([] { return Car()->GetTransform().Position().z > -2.f; }, 8.f));
  }
  // The scene a leave button ends in, and how long it takes.
  struct Leave {
    const char* button;
    float seconds;
    const char* scene;
  };
  static constexpr Leave kRetry{"retry", 6.f, content::kDrivingScene};
  static constexpr Leave kHome{"home", 4.f, content::kMainMenuScene};
};

TEST_F(Leaving, RetryOrHomeFromPauseWithTheCarRollingIntoTheBayWinsNothing) {
  for (const Leave& leave : {kRetry, kHome}) {
    SCOPED_TRACE(leave.button);
    Load(0);
    const uint32_t before = Serial();
    RollTowardsTheBay();
    Pause();
    ASSERT_TRUE(engine::ui::PressButton(leave.button));
    // The car rolls on under the loading cover, through the bay and into the fence.
    Run(leave.seconds - 0.2f);
    EXPECT_EQ(Serial(), before);
    EXPECT_GT(Car()->GetTransform().Position().z, 14.f) << "the car never got to the bay";
    EXPECT_FALSE(Frozen());
    EXPECT_EQ(Counter(), "0/3");
    EXPECT_NE(Panel(), "complete");
    EXPECT_TRUE(gm()->loading->ActiveSelf());
    EXPECT_EQ(engine::Time::Scale(), 1.f);
    Run(0.4f);
    Key("up", false);
    EXPECT_NE(Serial(), before);
    EXPECT_EQ(SceneName(), leave.scene);
    EXPECT_EQ(Prefs::GetInt("gamecoins"), 0);
    EXPECT_FALSE(Prefs::HasKey("Level0"));
    EXPECT_FALSE(Prefs::HasKey("LatestLevelPlayed"));
  }
}

TEST_F(Leaving, ALeaveRightAfterAPauseIsNotFrozenByIt) {
  for (const Leave& leave : {kRetry, kHome}) {
    for (float after : {0.f, 0.3f, 0.6f}) {
      SCOPED_TRACE(std::string(leave.button) + " " + std::to_string(after) + " s after the pause");
      Load(0);
      const uint32_t before = Serial();
      gm()->buttons("pause");
      Run(after);
      gm()->buttons(leave.button);
      Run(1.f);
      EXPECT_EQ(engine::Time::Scale(), 1.f);
      EXPECT_EQ(Panel(), "none");
      EXPECT_FALSE(gm()->ADloadingPanel->ActiveSelf());
      Run(leave.seconds);
      EXPECT_NE(Serial(), before);
      EXPECT_EQ(SceneName(), leave.scene);
    }
  }
}

TEST_F(Leaving, HomeWhileTheWinSequenceRunsAgainOpensTheMenuWithSound) {
  Load(0);
  Key("up", true);
  ASSERT_TRUE(RunUntil(Frozen, 10.f));
  Key("up", false);
  Run(3.1f);
  ASSERT_EQ(Panel(), "complete");
  ASSERT_EQ(engine::AudioListener::Volume(), 0.f);
  // "later" runs the win sequence again; HOME during it is the player's last word.
  ASSERT_TRUE(engine::ui::PressButton("later"));
  Run(1.f);
  ASSERT_TRUE(engine::ui::PressButton("home"));
  Run(4.1f);
  EXPECT_EQ(SceneName(), content::kMainMenuScene);
  EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
  EXPECT_EQ(engine::Time::Scale(), 1.f);
  EXPECT_EQ(Prefs::GetInt("gamecoins"), 500);
}

TEST_F(Leaving, TheSoundComesBackHoweverTheSceneIsLeft) {
  Load(0);
  Key("up", true);
  ASSERT_TRUE(RunUntil(Frozen, 10.f));
  Key("up", false);
  Run(3.1f);
  ASSERT_EQ(engine::AudioListener::Volume(), 0.f);
  engine::Scenes::Load(content::kMainMenuScene);  // not through a button of the win screen
  engine::Engine::Get().RunFrames(1);
  ASSERT_EQ(SceneName(), content::kMainMenuScene);
  EXPECT_EQ(engine::AudioListener::Volume(), 1.f);
}

class BackKey : public Leaving {
 protected:
  void SetUp() override {
    Leaving::SetUp();
    content::InstallBackAction();
  }
  // Level 2 has a red post across the road.
  static void FailOnThePost() {
    Key("up", true);
    ASSERT_TRUE(RunUntil([] { return Panel() == "fail"; }, 8.f));
    Key("up", false);
  }
};

TEST_F(BackKey, TheEndPanelsGoHome) {
  struct Case {
    const char* name;
    int level;
    void (*end)();
  };
  const Case cases[] = {
      {"fail panel", 2, &BackKey::FailOnThePost},
      {"complete panel", 0,
       [] {
         Key("up", true);
         ASSERT_TRUE(RunUntil(Frozen, 10.f));
         Key("up", false);
         Run(3.1f);
         ASSERT_EQ(Panel(), "complete");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(c.level);
    c.end();
    Back();
    EXPECT_TRUE(gm()->loading->ActiveSelf());
    EXPECT_EQ(engine::Time::Scale(), 1.f);
    Run(4.1f);
    EXPECT_EQ(SceneName(), content::kMainMenuScene);
  }
}

TEST_F(BackKey, BackThenRetryOnTheFailPanelDoesNotFreeze) {
  Load(2);
  const uint32_t before = Serial();
  FailOnThePost();
  Back();
  Run(0.3f);
  engine::ui::PressButton("retry");  // under the loading cover, pressed all the same
  Run(1.f);
  EXPECT_EQ(engine::Time::Scale(), 1.f);
  EXPECT_NE(Panel(), "pause");
  Run(3.f);
  EXPECT_NE(Serial(), before) << "stuck on the loading cover";
}

TEST_F(BackKey, IsIgnoredWhileASceneLoads) {
  Load(0);
  const uint32_t before = Serial();
  Pause();
  ASSERT_TRUE(engine::ui::PressButton("retry"));
  // The pause panel stays under the loading cover; back would resume it.
  for (int i = 0; i < 5; ++i) {
    Run(1.f);
    Back();
    EXPECT_EQ(Panel(), "pause");
  }
  Run(1.f);
  EXPECT_NE(Serial(), before);
  EXPECT_EQ(SceneName(), content::kDrivingScene);
}

}  // namespace
