// Sound output through OpenAL Soft: each engine voice plays on an OpenAL source at the gain
// and pitch the engine computes, looping as the voice does; clip samples become 16-bit buffers
// once per clip. The engine keeps time and decides when a voice ends; this only makes it heard.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace engine::platform {

class OpenAlDevice final : public AudioDevice {
 public:
  // Opens the default output device; null, with a warning logged, when none opens (the game
  // then runs silent).
  static std::unique_ptr<OpenAlDevice> Open();
  ~OpenAlDevice() override;
  OpenAlDevice(const OpenAlDevice&) = delete;
  OpenAlDevice& operator=(const OpenAlDevice&) = delete;

  void OnVoiceStarted(const AudioVoice& voice) override;
  void OnVoiceStopped(uint64_t voiceId) override;
  void OnFrame(const std::vector<AudioVoice>& voices) override;

  // What OpenAL holds now, for checks: uploaded clips, sources of live voices, and one
  // voice's source state.
  size_t BufferCount() const { return buffers_.size(); }
  size_t VoiceCount() const { return voices_.size(); }
  struct SourceState {
    bool exists = false, playing = false, looping = false;
    float gain = 0, pitch = 0;
  };
  SourceState StateOf(uint64_t voiceId) const;

 private:
  OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}
  ALuint BufferFor(const std::shared_ptr<const AudioClip>& clip);
  ALuint TakeSource();
  void Apply(ALuint source, const AudioVoice& voice);
  void SweepBuffers();

  struct Buffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint id = 0;
  };
  ALCdevice* device_;
  ALCcontext* context_;
  std::unordered_map<const AudioClip*, Buffer> buffers_;
  std::unordered_map<uint64_t, ALuint> voices_;  // voice id -> source
  std::vector<ALuint> idle_;
  uint64_t frames_ = 0;
};

}  // namespace engine::platform
