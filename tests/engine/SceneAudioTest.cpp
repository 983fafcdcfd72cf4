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

// What the device is handed each frame, per voice.
struct SeenVoice {
  uint64_t id;
  float pitch, gain;
};
class WatchingDevice : public AudioDevice {
 public:
  explicit WatchingDevice(std::vector<std::vector<SeenVoice>>* frames) : frames_(frames) {}
  void OnFrame(const std::vector<AudioVoice>& voices) override {
    auto& frame = frames_->emplace_back();
    for (auto& v : voices) frame.push_back({v.id, v.Pitch(), v.Gain()});
  }

 private:
  std::vector<std::vector<SeenVoice>>* frames_;
};

TEST_F(AudioTest, OverlappingOneShotsKeepTheirOwnPitchAndVolume) {
  std::vector<std::vector<SeenVoice>> frames;
  Audio::SetDevice(std::make_unique<WatchingDevice>(&frames));
  const float pitches[] = {0.75f, 0.9167f, 1.0833f};
  const float scales[] = {1.f, 0.5f, 0.25f};
  for (int i = 0; i < 3; ++i) source->PlayOneShot(clip, scales[i], pitches[i]);
  // Changing the source afterwards reaches none of the sounds already started.
  source->SetPitch(2.f);
  source->SetVolume(0.1f);
  Engine::Get().RunFrames(2, 0.25f);

  ASSERT_EQ(Audio::Played().size(), 3u);
  ASSERT_EQ(frames.back().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(Audio::Played()[i].pitch, pitches[i]);
    EXPECT_FLOAT_EQ(Audio::Played()[i].volume, scales[i]);
    EXPECT_FLOAT_EQ(frames.back()[i].pitch, pitches[i]);
    EXPECT_FLOAT_EQ(frames.back()[i].gain, scales[i]);
  }
  // Each advances at its own pitch: after 1.25 s of a 1 s clip only the slowest still plays.
  Engine::Get().RunFrames(3, 0.25f);
  ASSERT_EQ(Audio::Voices().size(), 1u);
  EXPECT_FLOAT_EQ(Audio::Voices()[0].Pitch(), 0.75f);
  // Without a pitch a one-shot takes the source's pitch of the moment; a wild pitch is clamped.
  source->PlayOneShot(clip);
  source->PlayOneShot(clip, 1.f, 9.f);
  source->PlayOneShot(clip, 1.f, std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(Audio::Played()[3].pitch, 2.f);
  EXPECT_FLOAT_EQ(Audio::Played()[4].pitch, 3.f);
  EXPECT_FLOAT_EQ(Audio::Played()[5].pitch, 1.f);
  Audio::SetDevice(nullptr);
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

// A session of thousands of levels keeps starting sounds and logging: what is kept stays bounded,
// the newest entries are the ones kept, and the dump still gets every line since it last ran.
TEST_F(AudioTest, ALongSessionKeepsItsPlayRecordAndLogBounded) {
  for (int i = 0; i < 20000; ++i) {
    source->PlayOneShot(clip, 1.f, 1.f + (i % 100) * 0.001f);
    Engine::Get().RunFrames(1);
  }
  ASSERT_LE(Audio::Played().size(), 4096u);
  EXPECT_FLOAT_EQ(Audio::Played().back().pitch, 1.f + (19999 % 100) * 0.001f);

  Log::TakeNew();
  for (int i = 0; i < 100000; ++i) Log::Info("line " + std::to_string(i));
  EXPECT_LE(Log::Lines().size(), 20000u);
  EXPECT_EQ(Log::Lines().back().text, "line 99999");
  Log::Info("after");
  const auto fresh = Log::TakeNew();
  ASSERT_FALSE(fresh.empty());
  EXPECT_EQ(fresh.back().text, "after");
  Log::Info("next");
  ASSERT_EQ(Log::TakeNew().size(), 1u);
}
