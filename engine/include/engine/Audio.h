// Audio: clips of PCM samples, sources that play them (one voice plus one-shots), mixers whose
// groups have volumes in decibels driven by exposed parameters, and the master listener volume.
// Voices advance in real time at their pitch. A one-shot voice keeps the pitch and volume it
// started with; the source's own clip follows the source's pitch and volume while it plays.
// Mute, mixer groups and the listener volume act on every voice live. An output device is told of every voice that
// starts and stops and sees the live voices each frame; headless, the default device records
// what played so tests and the script runner can read it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

class AudioSource;

struct AudioClip {
  std::string name;
  int sampleRate = 44100;
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1

  float Length() const;  // seconds
  static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<float> samples, int sampleRate,
                                                int channels = 1);
  // A mono clip of `seconds` whose sample at time t (seconds) is `wave(t)`, clamped to -1..1.
  static std::shared_ptr<AudioClip> Synthesize(std::string name, float seconds, int sampleRate,
                                               const std::function<float(float)>& wave);
};

class AudioMixer;

class AudioMixerGroup {
 public:
  AudioMixerGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent)
      : name_(std::move(name)), parent_(std::move(parent)) {}
  const std::string& Name() const { return name_; }
  const std::shared_ptr<AudioMixerGroup>& Parent() const { return parent_; }
  float VolumeDb() const { return volumeDb_; }
  void SetVolumeDb(float db) { volumeDb_ = db; }
  // The sum of this group's and its parents' volumes.
  float EffectiveDb() const;

 private:
  std::string name_;
  std::shared_ptr<AudioMixerGroup> parent_;
  float volumeDb_ = 0;
};

// A mixer asset: a tree of groups under "Master" and float parameters exposed by name, each
// driving one group's volume. Mixers are shared and keep their values across scene loads.
class AudioMixer {
 public:
  static constexpr float kMinDb = -80.f, kMaxDb = 20.f;

  explicit AudioMixer(std::string name);
  AudioMixer(const AudioMixer&) = delete;
  AudioMixer& operator=(const AudioMixer&) = delete;

  const std::string& Name() const { return name_; }
  const std::shared_ptr<AudioMixerGroup>& Master() const { return groups_.front(); }
  std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent = nullptr);
  std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view name) const;
  // Exposes `group`'s volume under `parameter`.
  void ExposeVolume(std::string parameter, std::shared_ptr<AudioMixerGroup> group);

  // Decibels, clamped to kMinDb..kMaxDb (so the -infinity of a zero volume is silence).
  // False, and nothing changes, for a name that is not exposed or a value that is not a number.
  bool SetFloat(std::string_view parameter, float db);
  bool GetFloat(std::string_view parameter, float& db) const;

 private:
  struct Exposed {
    std::string name;
    std::shared_ptr<AudioMixerGroup> group;
  };
  std::string name_;
  std::vector<std::shared_ptr<AudioMixerGroup>> groups_;
  std::vector<Exposed> exposed_;
};

// The master volume every sound is multiplied by; 1 at start.
class AudioListener {
 public:
  static float Volume();
  static void SetVolume(float volume);
};

float DecibelsToLinear(float db);

// One sound playing now.
struct AudioVoice {
  uint64_t id = 0;
  Ref<AudioSource> source;
  std::shared_ptr<const AudioClip> clip;
  bool oneShot = false;
  float position = 0;     // seconds into the clip
  uint64_t startFrame = 0;
  // A one-shot's own volume (source volume x scale) and pitch, fixed when it started.
  float fixedVolume = 1, fixedPitch = 1;

  // What the voice plays at now: its own values for a one-shot, the source's for its clip.
  float Volume() const;
  float Pitch() const;
  bool Loop() const;
  float MixerDb() const;
  // Volume x mixer gain x listener volume (0 while muted).
  float Gain() const;
};

struct AudioPlayRecord {
  std::string clip, source;  // clip name, source object name
  float pitch = 1, volume = 1;
  float mixerDb = 0;         // decibels of the source's group chain when it started
  float listenerVolume = 1;
  float gain = 1;            // effective linear gain when it started
  bool oneShot = false, loop = false;
  float time = 0, realTime = 0;  // scaled and real clock when it started
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual void OnVoiceStarted(const AudioVoice& /*voice*/) {}
  virtual void OnVoiceStopped(uint64_t /*voiceId*/) {}
  // Once per frame after the voices advanced, with their live gain and pitch.
  virtual void OnFrame(const std::vector<AudioVoice>& /*voices*/) {}
};

class Audio {
 public:
  // Takes over output; null returns to recording only. Records are kept either way.
  static void SetDevice(std::unique_ptr<AudioDevice> device);
  // What started playing, oldest first; the newest 4096 starts at most.
  static const std::vector<AudioPlayRecord>& Played();
  static void ClearPlayed();
  static const std::vector<AudioVoice>& Voices();
};

class AudioSource : public Component {
 public:
  const char* TypeName() const override { return "AudioSource"; }

  std::shared_ptr<const AudioClip> Clip() const { return clip_; }
  void SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
  float Volume() const { return volume_; }
  void SetVolume(float v) { volume_ = v < 0 ? 0 : (v > 1 ? 1 : v); }
  float Pitch() const { return pitch_; }
  void SetPitch(float p) { pitch_ = p < -3 ? -3 : (p > 3 ? 3 : p); }
  bool Loop() const { return loop_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Mute() const { return mute_; }
  void SetMute(bool mute) { mute_ = mute; }
  bool PlayOnEnable() const { return playOnEnable_; }
  void SetPlayOnEnable(bool v) { playOnEnable_ = v; }
  const std::shared_ptr<AudioMixerGroup>& OutputGroup() const { return group_; }
  void SetOutputGroup(std::shared_ptr<AudioMixerGroup> group) { group_ = std::move(group); }

  // Restarts the clip from the beginning. A source that is not active and enabled, or has no
  // clip, plays nothing (logged).
  void Play();
  // Stops the clip and every one-shot of this source.
  void Stop();
  // Plays `clip` once on top of whatever plays, at the source's volume times `volumeScale` and at
  // the source's pitch, or at `pitch` (clamped like SetPitch; not a number plays at 1). Both are
  // fixed for this sound: later changes to the source do not reach it.
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.f);
  void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale, float pitch);
  bool IsPlaying() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool CanPlay(const AudioClip* clip, const char* what) const;

  std::shared_ptr<const AudioClip> clip_;
  std::shared_ptr<AudioMixerGroup> group_;
  float volume_ = 1, pitch_ = 1;
  bool loop_ = false, mute_ = false, playOnEnable_ = false;
};

}  // namespace engine
