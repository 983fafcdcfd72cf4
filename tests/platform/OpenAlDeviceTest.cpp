// OpenAL output follows the engine's voices: sources start with the computed gain and pitch,
// follow live changes, loop, pause at pitch 0, stop with their voice, and share one buffer per clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/platform/OpenAlDevice.h"

using namespace engine;
using engine::platform::OpenAlDevice;

namespace {

class OpenAlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    // Without a sound card only OpenAL Soft's null output opens.
    setenv("ALSOFT_DRIVERS", "null", 0);
    auto opened = OpenAlDevice::Open();
    if (!opened) GTEST_SKIP() << "OpenAL opened no output device here";
    device = opened.get();
    Audio::SetDevice(std::move(opened));
    source = SceneObject::Create("speaker")->AddComponent<AudioSource>();
    clip = AudioClip::Synthesize("tone", 1.f, 22050, [](float t) { return std::sin(t * 2200.f); });
  }
  void TearDown() override {
    Engine::Reset();
    Audio::SetDevice(nullptr);
  }
  uint64_t LastVoice() const { return Audio::Voices().back().id; }

  OpenAlDevice* device = nullptr;
  AudioSource* source = nullptr;
  std::shared_ptr<AudioClip> clip;
};

TEST_F(OpenAlDeviceTest, SourcesFollowTheVoiceGainPitchAndLoop) {
  source->SetClip(clip);
  source->SetVolume(0.5f);
  source->SetPitch(1.5f);
  source->SetLoop(true);
  source->Play();
  uint64_t id = LastVoice();
  auto s = device->StateOf(id);
  ASSERT_TRUE(s.exists);
  EXPECT_TRUE(s.playing);
  EXPECT_TRUE(s.looping);
  EXPECT_NEAR(s.gain, 0.5f, 1e-4f);
  EXPECT_NEAR(s.pitch, 1.5f, 1e-4f);

  // Live changes reach the source on the next frame; the listener volume is part of the gain.
  source->SetVolume(0.8f);
  AudioListener::SetVolume(0.5f);
  source->SetPitch(-0.75f);
  source->SetLoop(false);
  Engine::Get().Frame(1.f / 60);
  s = device->StateOf(id);
  EXPECT_NEAR(s.gain, 0.4f, 1e-4f);
  EXPECT_NEAR(s.pitch, 0.75f, 1e-4f);
  EXPECT_FALSE(s.looping);

  // A pitch of 0 holds the voice still, and it goes on once the pitch is back.
  source->SetPitch(0);
  Engine::Get().Frame(1.f / 60);
  EXPECT_FALSE(device->StateOf(id).playing);
  source->SetPitch(1);
  Engine::Get().Frame(1.f / 60);
  EXPECT_TRUE(device->StateOf(id).playing);

  source->SetMute(true);
  Engine::Get().Frame(1.f / 60);
  EXPECT_FLOAT_EQ(device->StateOf(id).gain, 0.f);
}

TEST_F(OpenAlDeviceTest, OverlappingOneShotsKeepTheirOwnPitchAndMixerGain) {
  // Rising pitches of a combo, one source, all heard at once; the "Sound" group at -6 dB.
  AudioMixer mixer("Mixer");
  auto sfx = mixer.AddGroup("Sound");
  mixer.ExposeVolume("SoundVolume", sfx);
  ASSERT_TRUE(mixer.SetFloat("SoundVolume", -6.f));
  source->SetOutputGroup(sfx);
  source->SetVolume(0.8f);
  const float pitches[] = {0.75f, 0.9167f, 1.0833f};
  std::vector<uint64_t> ids;
  for (float p : pitches) {
    source->PlayOneShot(clip, 0.5f, p);
    ids.push_back(LastVoice());
  }
  // The source's own pitch changing later reaches none of them.
  source->SetPitch(2.f);
  Engine::Get().Frame(1.f / 60);
  const float gain = 0.8f * 0.5f * DecibelsToLinear(-6.f);
  for (size_t i = 0; i < ids.size(); ++i) {
    auto s = device->StateOf(ids[i]);
    ASSERT_TRUE(s.exists) << i;
    EXPECT_TRUE(s.playing) << i;
    EXPECT_NEAR(s.pitch, pitches[i], 1e-4f) << i;
    EXPECT_NEAR(s.gain, gain, 1e-4f) << i;
  }
  // Mixer and listener act on every voice live.
  mixer.SetFloat("SoundVolume", -80.f);
  AudioListener::SetVolume(0.5f);
  Engine::Get().Frame(1.f / 60);
  EXPECT_NEAR(device->StateOf(ids[0]).gain, 0.8f * 0.5f * DecibelsToLinear(-80.f) * 0.5f, 1e-5f);
}

TEST_F(OpenAlDeviceTest, OneShotsShareTheClipsBufferAndStopWithTheirSource) {
  source->SetClip(clip);
  source->Play();
  source->PlayOneShot(clip, 0.5f);
  uint64_t shot = LastVoice();
  EXPECT_EQ(device->VoiceCount(), 2u);
  EXPECT_EQ(device->BufferCount(), 1u);
  EXPECT_NEAR(device->StateOf(shot).gain, 0.5f, 1e-4f);

  source->Stop();
  EXPECT_EQ(device->VoiceCount(), 0u);
  EXPECT_FALSE(device->StateOf(shot).exists);

  // A finished one-shot lets go of its source when the engine ends the voice.
  auto blip = AudioClip::Synthesize("blip", 0.05f, 22050, [](float) { return 0.5f; });
  source->PlayOneShot(blip);
  EXPECT_EQ(device->BufferCount(), 2u);
  Engine::Get().RunFrames(10, 1.f / 60);
  EXPECT_EQ(device->VoiceCount(), 0u);
}

TEST_F(OpenAlDeviceTest, ClipsItCannotPlayAreSkippedWithAWarning) {
  auto surround = AudioClip::FromSamples("surround", std::vector<float>(600, 0.1f), 44100, 6);
  source->PlayOneShot(surround);
  EXPECT_EQ(device->VoiceCount(), 0u);
  EXPECT_TRUE(Log::Contains("surround"));
  // Samples outside -1..1, or not numbers at all, still make a playable buffer.
  auto wild = AudioClip::FromSamples("wild", {2.f, -3.f, NAN, 0.5f}, 44100, 1);
  source->PlayOneShot(wild);
  EXPECT_EQ(device->VoiceCount(), 1u);
}

}  // namespace
