// The kit's audio helper: its own volume, pitched one-shots that keep their pitch, random music,
// and vibrations that are logged and handed to the platform's vibrator.
#include "kit/AudioController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/Engine.h"
#include "engine/SceneObject.h"

using namespace engine;
using Tarnwick::AudioController;
using Tarnwick::AudioSettings;

namespace {

// Makes a sine of about 318 Hz (2000 radians per second) in memory, so the tests need no sound
// files.
std::shared_ptr<AudioClip> Tone(const char* name, float seconds = 0.5f) {
  return AudioClip::Synthesize(name, seconds, 8000, [](float t) { return std::sin(t * 2000.f); });
}

// Create is left to each test, because some of them call the static functions before a controller
// exists. The settings stay shared with the controller, so a test can reach the same clips it
// plays.
class AudioControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    settings = std::make_shared<AudioSettings>();
    settings->sounds.buttonSound = Tone("click");
    settings->musicAudioClips = {Tone("song_a", 2), Tone("song_b", 2)};
    settings->musicVolume = 0.5f;
  }
  AudioController* Create() { return SceneObject::Create("Audio")->AddComponent<AudioController>(settings); }

  std::shared_ptr<AudioSettings> settings;
};

TEST_F(AudioControllerTest, ItsVolumeScalesItsOwnSoundsAndLeavesTheListenerAlone) {
  Create();
  AudioController::SetVolume(0.5f);
  AudioController::PlaySound(settings->sounds.buttonSound, 0.5f, 1.f);
  AudioController::PlayRandomMusic();

  // A reference to the live record, so played.back() further down sees the sound played after this
  // line.
  const auto& played = Audio::Played();
  ASSERT_EQ(played.size(), 2u);
  // Helper volume 0.5 times the 0.5 asked for in the call.
  EXPECT_FLOAT_EQ(played[0].volume, 0.25f);
  EXPECT_FLOAT_EQ(played[1].volume, 0.25f);  // music at half of the helper's volume
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.f);

  AudioController::SetVolume(0.f);
  AudioController::PlaySound(settings->sounds.buttonSound);
  // A muted sound is still played and recorded, with no gain.
  EXPECT_FLOAT_EQ(played.back().gain, 0.f);
  EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.f);
}

TEST_F(AudioControllerTest, VolumeSetBeforeTheControllerExistsAppliesToIt) {
  AudioController::SetVolume(0.2f);
  Create();
  AudioController::PlaySound(settings->sounds.buttonSound);
  ASSERT_EQ(Audio::Played().size(), 1u);
  EXPECT_FLOAT_EQ(Audio::Played()[0].volume, 0.2f);
}

TEST_F(AudioControllerTest, OverlappingSoundsKeepTheirOwnPitches) {
  Create();
  // 1.2 comes twice on purpose: two sounds of equal pitch must both stay alive, and a later pitch
  // must not retune an earlier voice.
  for (float pitch : {0.8f, 1.2f, 1.5f, 1.2f}) AudioController::PlaySound(settings->sounds.buttonSound, 1.f, pitch);
  Engine::Get().Frame();

  // A multiset ignores the order of the voices but still counts the repeated 1.2.
  std::multiset<float> live;
  for (const AudioVoice& v : Audio::Voices()) live.insert(v.Pitch());
  EXPECT_EQ(live, (std::multiset<float>{0.8f, 1.2f, 1.2f, 1.5f}));
  ASSERT_EQ(AudioController::PlayedSounds().size(), 4u);
  EXPECT_FLOAT_EQ(AudioController::PlayedSounds()[1].pitch, 1.2f);
  // Taking the list hands it over and leaves it empty, while PlayedSounds only looks.
  EXPECT_EQ(AudioController::TakePlayedSounds().size(), 4u);
  EXPECT_TRUE(AudioController::PlayedSounds().empty());
}

TEST_F(AudioControllerTest, BadSoundRequestsPlayNothingAndDoNotCrash) {
  AudioController::PlaySound(settings->sounds.buttonSound);  // no controller yet
  AudioController::PlayRandomMusic();
  Create();
  AudioController::PlaySound(nullptr);
  EXPECT_TRUE(Audio::Played().empty());
  // NaN falls back to pitch 1 and volume 0: the request is still recorded, but silent.
  AudioController::PlaySound(settings->sounds.buttonSound, NAN, NAN);
  ASSERT_EQ(Audio::Played().size(), 1u);
  EXPECT_FLOAT_EQ(Audio::Played()[0].pitch, 1.f);
  EXPECT_FLOAT_EQ(Audio::Played()[0].volume, 0.f);
}

TEST_F(AudioControllerTest, RandomMusicLoopsOneOfTheConfiguredClips) {
  Create();
  AudioController::PlayRandomMusic();
  ASSERT_EQ(Audio::Played().size(), 1u);
  const AudioPlayRecord& r = Audio::Played()[0];
  EXPECT_TRUE(r.clip == "song_a" || r.clip == "song_b");
  EXPECT_TRUE(r.loop);
  // More than twice the 2 s length of either clip, so music that still plays must have looped.
  Engine::Get().RunSeconds(5);
  EXPECT_TRUE(AudioController::IsMusicPlaying());
  AudioController::StopMusic();
  EXPECT_FALSE(AudioController::IsMusicPlaying());

  // With no clips to choose from, the random pick must be skipped. The engine reset also empties
  // the play record from the first half.
  settings->musicAudioClips.clear();
  Engine::Reset();
  Create();
  AudioController::PlayRandomMusic();
  EXPECT_TRUE(Audio::Played().empty());
}

TEST_F(AudioControllerTest, VibrationsAreRecordedAndReachTheVibrator) {
  std::vector<int> rumbled;
  AudioController::SetVibrator([&](int ms) { rumbled.push_back(ms); });
  AudioController::Vibrate(40);
  // Zero milliseconds is neither recorded nor passed on.
  AudioController::Vibrate(0);
  EXPECT_EQ(rumbled, std::vector<int>{40});
  ASSERT_EQ(AudioController::Vibrations().size(), 1u);
  EXPECT_EQ(AudioController::Vibrations()[0].milliseconds, 40);
  // The vibrator holds rumbled by reference, so it has to be removed before that local vector is
  // gone.
  AudioController::SetVibrator(nullptr);
}

}  // namespace
