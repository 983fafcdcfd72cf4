// Game audio: the persisted volume gates sounds but not vibrations; the coin, bounce and
// vibration throttles are separate 0.07 s windows of game time; the horn follows the hit.
#include "src/puzzle/presentation/GameAudioController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameSounds.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "kit/AudioController.h"
#include "src/common/PrefsSettings.h"

#ifndef LOTWHIRL_ASSETS_DIR
// Relies on the test data macro being a string literal, since the two adjacent literals are joined
// by the compiler.
#define LOTWHIRL_ASSETS_DIR LOTWHIRL_TEST_DATA_DIR "/../../../assets"
#endif

using namespace Tarnwick;
using Key = PrefsSettings::Key;

namespace {

class GameAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    PrefsSettings::LoadAsset(std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "settings.json")->Init();
  }
  // Creating the audio starts the music, which is recorded as a played sound. Taking the record
  // here leaves each test with only the sounds it causes.
  void Launch() {
    content::CreatePuzzleAudio();
    AudioController::TakePlayedSounds();  // the music
  }
  // Advances game time to at least `t` seconds.
  static void RunTo(float t) {
    while (engine::Time::Now() < t - 1e-6f) engine::Engine::Get().Frame(0.01f);
  }
  // Reading also empties the record, so each call returns just the clips played since the previous
  // one, in order.
  static std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (const auto& s : AudioController::TakePlayedSounds()) names.push_back(s.clip);
    return names;
  }
  // Expected clips are read from the same settings that the controller plays from, so renaming a
  // sound does not break the tests.
  const AudioSettings::Sounds& sounds = content::PuzzleAudioSettings()->sounds;
};

TEST_F(GameAudioTest, CreationStartsMusicAndStartAppliesThePersistedVolume) {
  PrefsSettings::SetFloat(Key::Volume, 0.3f);
  content::CreatePuzzleAudio();
  EXPECT_TRUE(AudioController::IsMusicPlaying());
  // The stored volume is applied on start, in the first frame, so it must be saved before this
  // point.
  engine::Engine::Get().Frame();
  EXPECT_FLOAT_EQ(AudioController::Volume(), 0.3f);
  // The volume is held by the audio controller alone; the engine's global listener stays at full.
  EXPECT_FLOAT_EQ(engine::AudioListener::Volume(), 1.f);
}

TEST_F(GameAudioTest, WithVolumeZeroNoSoundPlaysButVibrationsDo) {
  PrefsSettings::SetFloat(Key::Volume, 0.f);
  Launch();
  // Moves past the first 0.07 s of game time, in which a short vibration would be swallowed by its
  // throttle.
  RunTo(1);
  GameAudioController::PlayButtonAudio();
  GameAudioController::PlayFinalCoinCollect(1.2f);
  GameAudioController::PlayBounceSpawn(1);
  GameAudioController::PlayHornShortAudio();
  GameAudioController::PlayHornLongAudio();
  GameAudioController::VibrateShort();
  GameAudioController::VibrateLevelFinish();
  // The horns sound with a delay, so the wait gives them time to show up if the volume did not
  // hold them back.
  RunTo(1.5f);
  EXPECT_TRUE(Played().empty());
  ASSERT_EQ(AudioController::Vibrations().size(), 2u);
  EXPECT_EQ(AudioController::Vibrations()[0].milliseconds, content::PuzzleAudioSettings()->vibrations.shortVibration);
  EXPECT_EQ(AudioController::Vibrations()[1].milliseconds, content::PuzzleAudioSettings()->vibrations.longVibration);
}

TEST_F(GameAudioTest, ThrottlesAreSeparateWindowsOfGameTime) {
  Launch();
  RunTo(1);
  GameAudioController::PlayFinalCoinCollect(1.0f);
  GameAudioController::PlayBounceSpawn(0.9f);  // another throttle: plays
  // Spawn and hide are called at the same instant and both are heard, so neither blocks the other.
  GameAudioController::PlayBounceHide(1.1f);
  RunTo(1.05f);
  GameAudioController::PlayFinalCoinCollect(1.3f);  // 0.05 s after the first: lost
  RunTo(1.08f);
  // Also shows that a lost call does not restart the window: counted from 1.05 only 0.03 s have
  // passed, and the sound would be lost again.
  GameAudioController::PlayFinalCoinCollect(1.4f);  // 0.08 s after the first: plays

  const auto played = AudioController::TakePlayedSounds();
  ASSERT_EQ(played.size(), 4u);
  EXPECT_EQ(played[0].clip, sounds.finalCoinCollectClip->name);
  EXPECT_FLOAT_EQ(played[0].pitch, 1.0f);
  EXPECT_EQ(played[1].clip, sounds.bounceSpawnAudioClip->name);
  EXPECT_EQ(played[2].clip, sounds.bounceHideAudioClip->name);
  EXPECT_EQ(played[3].clip, sounds.finalCoinCollectClip->name);
  EXPECT_FLOAT_EQ(played[3].pitch, 1.4f);
}

TEST_F(GameAudioTest, ShortVibrationWaitsForGameTimeAndCountsEvenWhenVibrationIsOff) {
  Launch();
  GameAudioController::VibrateShort();  // game time 0: inside the first window
  RunTo(0.04f);
  GameAudioController::VibrateShort();
  EXPECT_TRUE(AudioController::Vibrations().empty());
  // The window is over at 0.07 exactly. The refused call at 0.04 did not extend it, or it would
  // last until 0.11.
  RunTo(0.07f);
  GameAudioController::VibrateShort();
  EXPECT_EQ(AudioController::Vibrations().size(), 1u);

  AudioController::SetVibrationEnabled(false);
  RunTo(0.2f);
  GameAudioController::VibrateShort();  // recorded, not felt
  AudioController::SetVibrationEnabled(true);
  RunTo(0.23f);
  // The silent call at 0.2 is only 0.03 s back. Counted from the last felt one at 0.07 it would be
  // 0.16 s, and this one would get through.
  GameAudioController::VibrateShort();  // still inside the window of the silent one
  EXPECT_EQ(AudioController::Vibrations().size(), 1u);
  GameAudioController::VibrateLevelFinish();  // not throttled
  EXPECT_EQ(AudioController::Vibrations().size(), 2u);
}

TEST_F(GameAudioTest, ShortHornFollowsTheHitAfterATenthOfASecond) {
  Launch();
  RunTo(1);
  GameAudioController::PlayHornShortAudio();
  // The hit is heard within the call itself; only the horn waits. The checks at 1.08 and 1.12
  // enclose its delay of 0.1 s.
  EXPECT_EQ(Played(), std::vector<std::string>{sounds.obstacleHitAudioClip->name});
  RunTo(1.08f);
  EXPECT_TRUE(Played().empty());
  RunTo(1.12f);
  EXPECT_EQ(Played(), std::vector<std::string>{sounds.hornShort->name});

  GameAudioController::PlayHornLongAudio();
  // The long horn has no hit sound before it, so nothing is heard at once. It follows within the
  // next 0.13 s.
  EXPECT_TRUE(Played().empty());
  RunTo(1.25f);
  EXPECT_EQ(Played(), std::vector<std::string>{sounds.hornLong->name});
}

TEST_F(GameAudioTest, EveryOperationPlaysItsOwnClip) {
  Launch();
  struct Case {
    void (*play)();
    const AudioController::Clip& clip;
  };
  const Case cases[] = {{GameAudioController::PlayButtonAudio, sounds.buttonSound},
                        {GameAudioController::PlayFinishAudio, sounds.finishAudioClip},
                        {GameAudioController::PlayObstacleHitAudio, sounds.obstacleHitAudioClip},
                        {GameAudioController::PlayDrivingAwayAudio, sounds.drivingAwayAudioClip}};
  for (const Case& c : cases) {
    c.play();
    // Comparing the whole list, emptied after each case, proves that an operation plays its own
    // clip once and nothing else.
    EXPECT_EQ(Played(), std::vector<std::string>{c.clip->name});
  }
}

TEST_F(GameAudioTest, OperationsWithoutTheAudioObjectDoNothing) {
  GameAudioController::PlayButtonAudio();
  GameAudioController::PlayHornShortAudio();
  GameAudioController::VibrateLevelFinish();  // vibration needs no audio object
  // Lets a delayed horn come due, so the check covers the scheduled sound as well as the immediate
  // ones.
  engine::Engine::Get().RunSeconds(0.5f);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(AudioController::Vibrations().size(), 1u);
}

}  // namespace
