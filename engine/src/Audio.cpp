#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace engine {

float AudioClip::Length() const {
  if (sampleRate <= 0 || channels <= 0) return 0;
  return static_cast<float>(samples.size() / static_cast<size_t>(channels)) / static_cast<float>(sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<float> samples, int sampleRate,
                                                  int channels) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = sampleRate > 0 ? sampleRate : 44100;
  clip->channels = channels > 0 ? channels : 1;
  clip->samples = std::move(samples);
  // A trailing partial frame cannot be played.
  clip->samples.resize(clip->samples.size() - clip->samples.size() % static_cast<size_t>(clip->channels));
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Synthesize(std::string name, float seconds, int sampleRate,
                                                 const std::function<float(float)>& wave) {
  sampleRate = sampleRate > 0 ? sampleRate : 44100;
  auto count = static_cast<size_t>(std::max(0.f, seconds) * static_cast<float>(sampleRate));
  std::vector<float> samples(count);
  for (size_t i = 0; i < count; ++i)
    samples[i] = Clamp(wave(static_cast<float>(i) / static_cast<float>(sampleRate)), -1.f, 1.f);
  return FromSamples(std::move(name), std::move(samples), sampleRate, 1);
}

float AudioMixerGroup::EffectiveDb() const {
  float db = volumeDb_;
  for (auto p = parent_; p; p = p->Parent()) db += p->VolumeDb();
  return db;
}

AudioMixer::AudioMixer(std::string name) : name_(std::move(name)) {
  groups_.push_back(std::make_shared<AudioMixerGroup>("Master", nullptr));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, std::shared_ptr<AudioMixerGroup> parent) {
  auto g = std::make_shared<AudioMixerGroup>(std::move(name), parent ? std::move(parent) : Master());
  groups_.push_back(g);
  return g;
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view name) const {
  for (auto& g : groups_)
    if (g->Name() == name) return g;
  return nullptr;
}

void AudioMixer::ExposeVolume(std::string parameter, std::shared_ptr<AudioMixerGroup> group) {
  for (auto& e : exposed_)
    if (e.name == parameter) {
      e.group = std::move(group);
      return;
    }
  exposed_.push_back({std::move(parameter), std::move(group)});
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
  if (std::isnan(db)) {
    Log::Warning("Audio mixer " + name_ + ": \"" + std::string(parameter) + "\" set to a value that is not a number");
    return false;
  }
  for (auto& e : exposed_)
    if (e.name == parameter && e.group) {
      e.group->SetVolumeDb(Clamp(db, kMinDb, kMaxDb));
      return true;
    }
  Log::Warning("Audio mixer " + name_ + " exposes no parameter \"" + std::string(parameter) + "\"");
  return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
  for (auto& e : exposed_)
    if (e.name == parameter && e.group) {
      db = e.group->VolumeDb();
      return true;
    }
  return false;
}

float DecibelsToLinear(float db) { return db <= AudioMixer::kMinDb ? 0.f : std::pow(10.f, db / 20.f); }

// ---- voices ----

namespace {

// Only the newest start records are kept: a long session would otherwise grow without end.
constexpr std::ptrdiff_t kKeptPlayRecords = 4096;

class AudioSystem final : public EngineSystem {
 public:
  AudioSystem() { Engine::Get().AddSystem(this); }

  void OnRender() override {
    float dt = Time::RealDelta();
    uint64_t frame = Time::FrameCount();
    for (AudioVoice& v : voices) {
      AudioSource* s = v.source.Get();
      if (!s || !v.clip) {
        v.position = -1;
        continue;
      }
      // A voice started this frame has not played yet.
      if (v.startFrame == frame) continue;
      v.position += dt * std::fabs(v.Pitch());
      float length = v.clip->Length();
      if (v.position >= length) {
        if (v.Loop() && length > 0) v.position = std::fmod(v.position, length);
        else v.position = -1;
      }
    }
    RemoveFinished();
    if (device) device->OnFrame(voices);
  }

  void OnReset() override {
    for (auto& v : voices)
      if (device) device->OnVoiceStopped(v.id);
    voices.clear();
    played.clear();
    listenerVolume = 1;
  }

  void RemoveFinished() {
    for (auto& v : voices)
      if (v.position < 0 && device) device->OnVoiceStopped(v.id);
    std::erase_if(voices, [](const AudioVoice& v) { return v.position < 0; });
  }

  std::vector<AudioVoice> voices;
  std::vector<AudioPlayRecord> played;
  std::unique_ptr<AudioDevice> device;
  uint64_t nextId = 1;
  float listenerVolume = 1;
};

AudioSystem& Sys() {
  static AudioSystem* s = new AudioSystem();  // never freed: the engine keeps a pointer to it
  return *s;
}

}  // namespace

float AudioListener::Volume() { return Sys().listenerVolume; }
void AudioListener::SetVolume(float v) { Sys().listenerVolume = std::isnan(v) ? 0.f : Clamp01(v); }

float AudioVoice::Volume() const {
  if (oneShot) return fixedVolume;
  AudioSource* s = source.Get();
  return s ? s->Volume() : 0.f;
}
float AudioVoice::Pitch() const {
  if (oneShot) return fixedPitch;
  AudioSource* s = source.Get();
  return s ? s->Pitch() : 1.f;
}
bool AudioVoice::Loop() const {
  AudioSource* s = source.Get();
  return !oneShot && s && s->Loop();
}
float AudioVoice::MixerDb() const {
  AudioSource* s = source.Get();
  return s && s->OutputGroup() ? s->OutputGroup()->EffectiveDb() : 0.f;
}
float AudioVoice::Gain() const {
  AudioSource* s = source.Get();
  if (!s || s->Mute()) return 0.f;
  return Volume() * DecibelsToLinear(MixerDb()) * AudioListener::Volume();
}

// The voices of sources: how a source starts and stops sounds.
static uint64_t StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot, float volume,
                           float pitch);
static void StopVoices(const AudioSource& source, bool oneShotsToo);
static bool SourcePlaying(const AudioSource& source);

void Audio::SetDevice(std::unique_ptr<AudioDevice> device) { Sys().device = std::move(device); }
const std::vector<AudioPlayRecord>& Audio::Played() { return Sys().played; }
void Audio::ClearPlayed() { Sys().played.clear(); }
const std::vector<AudioVoice>& Audio::Voices() { return Sys().voices; }

uint64_t StartVoice(AudioSource& source, std::shared_ptr<const AudioClip> clip, bool oneShot, float volume,
                      float pitch) {
  AudioSystem& sys = Sys();
  AudioVoice v;
  v.id = sys.nextId++;
  v.source = Ref<AudioSource>(&source);
  v.clip = std::move(clip);
  v.oneShot = oneShot;
  v.fixedVolume = volume;
  v.fixedPitch = pitch;
  v.startFrame = Time::FrameCount();

  AudioPlayRecord r;
  r.clip = v.clip->name;
  r.source = source.GetObject().Name();
  r.pitch = v.Pitch();
  r.volume = v.Volume();
  r.mixerDb = v.MixerDb();
  r.listenerVolume = AudioListener::Volume();
  r.gain = v.Gain();
  r.oneShot = oneShot;
  r.loop = v.Loop();
  r.time = Time::Now();
  r.realTime = Time::RealNow();
  if (static_cast<std::ptrdiff_t>(sys.played.size()) >= kKeptPlayRecords)
    sys.played.erase(sys.played.begin(), sys.played.begin() + kKeptPlayRecords / 4);
  sys.played.push_back(std::move(r));
  sys.voices.push_back(v);
  if (sys.device) sys.device->OnVoiceStarted(sys.voices.back());
  return v.id;
}

void StopVoices(const AudioSource& source, bool oneShotsToo) {
  AudioSystem& sys = Sys();
  for (auto& v : sys.voices)
    if (v.source == &source && (oneShotsToo || !v.oneShot)) v.position = -1;
  sys.RemoveFinished();
}

bool SourcePlaying(const AudioSource& source) {
  for (auto& v : Sys().voices)
    if (v.source == &source) return true;
  return false;
}

// ---- sources ----

bool AudioSource::CanPlay(const AudioClip* clip, const char* what) const {
  if (!IsActiveAndEnabled()) {
    Log::Warning(std::string(what) + " on the inactive audio source " + GetObject().Name() + " is ignored");
    return false;
  }
  if (!clip) {
    Log::Warning(std::string(what) + " on the audio source " + GetObject().Name() + " without a clip is ignored");
    return false;
  }
  return true;
}

void AudioSource::Play() {
  if (!CanPlay(clip_.get(), "Play")) return;
  StopVoices(*this, false);
  StartVoice(*this, clip_, false, volume_, pitch_);
}

void AudioSource::Stop() { StopVoices(*this, true); }

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
  PlayOneShot(std::move(clip), volumeScale, pitch_);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale, float pitch) {
  if (!CanPlay(clip.get(), "PlayOneShot")) return;
  float scale = std::isfinite(volumeScale) ? std::max(0.f, volumeScale) : 0.f;
  float p = std::isnan(pitch) ? 1.f : Clamp(pitch, -3.f, 3.f);
  StartVoice(*this, std::move(clip), true, volume_ * scale, p);
}

bool AudioSource::IsPlaying() const { return SourcePlaying(*this); }

void AudioSource::OnEnable() {
  if (playOnEnable_ && clip_) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
