// Audio: what the recording device sees of one-shots, mixer decibels, the listener volume, and
// voices that end after their clip at their pitch.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    mixer = std::make_shared<AudioMixer>("SoundMixer");
    sfx = mixer->AddGroup("SFX");
    mixer->ExposeVolume("Sound", sfx);
    source = SceneObject::Create("butonsound")->AddComponent<AudioSource>();
    source->SetOutputGroup(sfx);
    clip = AudioClip::Synthesize("click", 1.f, 8000, [](float t) { return std::sin(t * 2 * kPi * 440); });
  }

  std::shared_ptr<AudioMixer> mixer;
  std::shared_ptr<AudioMixerGroup> sfx;
  AudioSource* source = nullptr;
  std::shared_ptr<AudioClip> clip;
};

TEST_F(AudioTest, OneShotsAreRecordedWithPitchVolumeAndTheMixerDecibels) {
  ASSERT_TRUE(mixer->SetFloat("Sound", 20.f * std::log10(0.1f)));
  source->SetVolume(0.8f);
  source->SetPitch(1.25f);
  source->PlayOneShot(clip, 0.5f);
  AudioListener::SetVolume(0.5f);
  source->PlayOneShot(clip);

  const auto& played = Audio::Played();
  ASSERT_EQ(played.size(), 2u);
  const AudioPlayRecord& first = played[0];
  EXPECT_EQ(first.clip, "click");
  EXPECT_EQ(first.source, "butonsound");
  EXPECT_TRUE(first.oneShot);
  EXPECT_FLOAT_EQ(first.pitch, 1.25f);
  EXPECT_FLOAT_EQ(first.volume, 0.4f);
  EXPECT_NEAR(first.mixerDb, -20.f, 1e-4f);
  EXPECT_FLOAT_EQ(first.listenerVolume, 1.f);
  EXPECT_NEAR(first.gain, 0.4f * 0.1f, 1e-6f);
  EXPECT_NEAR(played[1].gain, 0.8f * 0.1f * 0.5f, 1e-6f);

  float db = 0;
  ASSERT_TRUE(mixer->GetFloat("Sound", db));
  EXPECT_NEAR(db, -20.f, 1e-4f);
}

TEST_F(AudioTest, MixerRejectsUnknownParametersAndTurnsMinusInfinityIntoSilence) {
  EXPECT_FALSE(mixer->SetFloat("Music", -10.f));
  EXPECT_TRUE(Log::Contains("Music"));
  EXPECT_FALSE(mixer->SetFloat("Sound", std::numeric_limits<float>::quiet_NaN()));
  ASSERT_TRUE(mixer->SetFloat("Sound", 20.f * std::log10(0.f)));
  float db = 0;
  mixer->GetFloat("Sound", db);
  EXPECT_FLOAT_EQ(db, AudioMixer::kMinDb);
  source->PlayOneShot(clip);
  EXPECT_FLOAT_EQ(Audio::Played().back().gain, 0.f);
  // A parent group's volume adds to its children's.
  mixer->SetFloat("Sound", 0.f);
  mixer->Master()->SetVolumeDb(-6.f);
  source->PlayOneShot(clip);
  EXPECT_FLOAT_EQ(Audio::Played().back().mixerDb, -6.f);
}

TEST_F(AudioTest, VoicesEndAfterTheirClipAtTheirPitchInRealTime) {
  source->SetClip(clip);
  source->SetPitch(2.f);
  source->Play();
  Time::SetScale(0);  // pausing the game does not pause sound
  Engine::Get().RunFrames(3, 0.125f);  // 0.75 s of the clip
  EXPECT_TRUE(source->IsPlaying());
  Engine::Get().Frame(0.125f);
  EXPECT_FALSE(source->IsPlaying());

  source->SetLoop(true);
  source->Play();
  Engine::Get().RunFrames(20, 0.1f);
  EXPECT_TRUE(source->IsPlaying());
  source->GetObject().SetActive(false);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, InactiveSourcesAndMissingClipsPlayNothing) {
  source->GetObject().SetActive(false);
  source->PlayOneShot(clip);
  source->GetObject().SetActive(true);
  source->Play();  // no clip set
  source->PlayOneShot(nullptr);
  EXPECT_TRUE(Audio::Played().empty());
  EXPECT_TRUE(Log::Contains("butonsound"));
}

}  // namespace
