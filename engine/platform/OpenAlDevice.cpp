/*
 * Plays the engine's audio voices through OpenAL, each on a source of its own. A starting voice
 * gets its clip's samples as a buffer, uploaded on first use and shared by later voices of that
 * clip, and a source taken from the idle pool or newly made. Each frame the voice's gain, pitch
 * and looping are copied to that source, and a stop returns the source to the pool. A voice that
 * got no buffer or source has no entry in the voice map, so later frames and its stop pass over
 * it.
 */
#include "engine/platform/OpenAlDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Log.h"

namespace engine::platform {
namespace {

// OpenAL refuses a pitch of 0; the engine's 0 holds the voice still, so it pauses instead.
constexpr float kMinPitch = 1e-3f;
// Beyond this many voices at once, new sounds are dropped rather than failing later.
constexpr size_t kMaxSources = 64;

// Without a sound card the sound libraries fill the terminal while a device is sought (ALSA's
// walk through its configuration, OpenAL Soft's backends), ahead of the game's own one line.
// They are quiet for that moment unless ALSOFT_LOGLEVEL asks for OpenAL Soft's messages.
class QuietStderr {
 public:
  QuietStderr() {
    if (std::getenv("ALSOFT_LOGLEVEL")) return;
    // Text still buffered belongs to the real stderr, so it goes out before the descriptor is
    // switched.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ < 0 || null < 0 || ::dup2(null, STDERR_FILENO) < 0) Restore();
    // Descriptor 2 keeps its own reference to /dev/null after dup2, so this one can go.
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() { Restore(); }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    // Marks the restore as done, so the destructor does nothing after an early Restore.
    saved_ = -1;
  }
  int saved_ = -1;
};

}  // namespace

std::unique_ptr<OpenAlDevice> OpenAlDevice::Open() {
  ALCdevice* device = nullptr;
  {
    QuietStderr quiet;
    device = alcOpenDevice(nullptr);
  }
  if (!device) {
    Log::Warning("Audio: no sound output device opened; the game runs silent");
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    Log::Warning("Audio: the sound device gave no context; the game runs silent");
    // The context goes before its device: OpenAL does not close a device that still has contexts.
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  Log::Info(std::string("Audio: output on ") + (name ? name : "the default device"));
  return std::unique_ptr<OpenAlDevice>(new OpenAlDevice(device, context));
}

OpenAlDevice::~OpenAlDevice() {
  alcMakeContextCurrent(context_);
  // Sources go before buffers, since OpenAL refuses to delete a buffer still attached to a source.
  for (auto& [id, source] : voices_) idle_.push_back(source);
  for (ALuint s : idle_) {
    alSourceStop(s);
    alDeleteSources(1, &s);
  }
  for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer.id);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
}

// Returns 0 when the clip cannot be played. Failures are not remembered, so the next voice with
// that clip tries, and warns, again.
ALuint OpenAlDevice::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  auto it = buffers_.find(clip.get());
  // A clip freed and another made at its address must not play the old samples.
  if (it != buffers_.end() && it->second.clip.lock() == clip) return it->second.id;
  if (it != buffers_.end()) {
    alDeleteBuffers(1, &it->second.id);
    buffers_.erase(it);
  }
  if (clip->channels < 1 || clip->channels > 2 || clip->samples.empty()) {
    Log::Warning("Audio: clip '" + clip->name + "' has " + std::to_string(clip->channels) + " channels and " +
                 std::to_string(clip->samples.size()) + " samples; only mono and stereo clips with sound play");
    return 0;
  }
  std::vector<int16_t> pcm(clip->samples.size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    float s = clip->samples[i];
    if (!std::isfinite(s)) s = 0;
    // Clamping first keeps loud samples from wrapping round: 1.5 becomes 32767, 0.5 becomes 16384
    // and -1 becomes -32767.
    pcm[i] = static_cast<int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f));
  }
  ALuint id = 0;
  // Clears any older error, so the check below speaks only for this upload.
  alGetError();
  alGenBuffers(1, &id);
  alBufferData(id, clip->channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip->sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning("Audio: clip '" + clip->name + "' could not be loaded into a sound buffer");
    alDeleteBuffers(1, &id);
    return 0;
  }
  buffers_[clip.get()] = {clip, id};
  return id;
}

ALuint OpenAlDevice::TakeSource() {
  if (!idle_.empty()) {
    ALuint s = idle_.back();
    idle_.pop_back();
    return s;
  }
  // With no source idle, every source made is in voices_, so this caps the sources ever made, not
  // just those playing.
  if (voices_.size() >= kMaxSources) return 0;
  ALuint s = 0;
  alGetError();
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR) return 0;
  // Interface and game sounds are flat: no position, no distance fall-off.
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  alSourcef(s, AL_ROLLOFF_FACTOR, 0);
  return s;
}

void OpenAlDevice::Apply(ALuint source, const AudioVoice& voice) {
  alSourcef(source, AL_GAIN, std::max(0.f, voice.Gain()));
  float pitch = std::fabs(voice.Pitch());
  alSourcef(source, AL_PITCH, std::max(pitch, kMinPitch));
  alSourcei(source, AL_LOOPING, voice.Loop() ? AL_TRUE : AL_FALSE);
  // Only a playing source is paused and only a paused one resumed, so a sound that has run out is
  // not started again. A pitch going from 0 to 0.5 carries on where it was held.
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (pitch < kMinPitch && state == AL_PLAYING) alSourcePause(source);
  if (pitch >= kMinPitch && state == AL_PAUSED) alSourcePlay(source);
}

void OpenAlDevice::OnVoiceStarted(const AudioVoice& voice) {
  if (!voice.clip || voices_.count(voice.id)) return;
  ALuint buffer = BufferFor(voice.clip);
  if (!buffer) return;
  ALuint source = TakeSource();
  if (!source) {
    Log::Warning("Audio: too many sounds at once; '" + voice.clip->name + "' is not heard");
    return;
  }
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcef(source, AL_SEC_OFFSET, 0);
  voices_[voice.id] = source;
  alSourcePlay(source);
  // Comes after the play call because Apply pauses only a playing source; a voice starting at
  // pitch 0 is thus held at once.
  Apply(source, voice);
}

void OpenAlDevice::OnVoiceStopped(uint64_t voiceId) {
  auto it = voices_.find(voiceId);
  if (it == voices_.end()) return;
  alSourceStop(it->second);
  // Detaches the buffer, so an idle source does not keep SweepBuffers from deleting it.
  alSourcei(it->second, AL_BUFFER, 0);
  idle_.push_back(it->second);
  voices_.erase(it);
}

void OpenAlDevice::OnFrame(const std::vector<AudioVoice>& voices) {
  for (const AudioVoice& v : voices)
    if (auto it = voices_.find(v.id); it != voices_.end()) Apply(it->second, v);
  // At 60 frames a second this sweeps every five seconds.
  if (++frames_ % 300 == 0) SweepBuffers();
}

void OpenAlDevice::SweepBuffers() {
  // No live voice holds an expired clip (voices keep theirs alive), so its buffer is free.
  for (auto it = buffers_.begin(); it != buffers_.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.id);
      it = buffers_.erase(it);
    } else {
      ++it;
    }
  }
}

// An unknown voice gives the default state. One that has run out or is held at pitch 0 still
// exists, but is not playing.
OpenAlDevice::SourceState OpenAlDevice::StateOf(uint64_t voiceId) const {
  SourceState s;
  auto it = voices_.find(voiceId);
  if (it == voices_.end()) return s;
  s.exists = true;
  ALint state = 0, loop = 0;
  alGetSourcei(it->second, AL_SOURCE_STATE, &state);
  alGetSourcei(it->second, AL_LOOPING, &loop);
  alGetSourcef(it->second, AL_GAIN, &s.gain);
  alGetSourcef(it->second, AL_PITCH, &s.pitch);
  s.playing = state == AL_PLAYING;
  s.looping = loop == AL_TRUE;
  return s;
}

}  // namespace engine::platform
