/*
 * Plays looping music and one-shot sounds through two audio sources, and records sounds and
 * vibrations for later reading. The class-wide calls go through one shared state that holds the
 * live controller, the volume, the vibration flag, the vibrator and the records. OnCreate
 * registers the controller there and builds its sources, so music and sounds need a created
 * controller, while volume and vibration work without one. A volume change is stored first and
 * then pushed to both sources.
 */
#include "kit/AudioController.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace Tarnwick {
namespace {

struct ClassState {
  engine::Ref<AudioController> instance;
  float volume = 1;
  bool vibrationEnabled = true;
  AudioController::Vibrator vibrator;
  std::vector<PlayedSound> played;
  std::vector<Vibration> vibrations;
};

// Sounds and vibrations kept for the report; a run that never takes them keeps the latest.
constexpr size_t kMaxRecords = 256;

// The hook is registered on the first call; when run, it puts the state back to its defaults but
// carries the vibrator across. It is declared after the state, so it is destroyed before it.
ClassState& State() {
  static ClassState state;
  static const engine::ResetHook resetHook{[] {
    // The vibrator belongs to the executable's platform, not to a run.
    AudioController::Vibrator vibrator = std::move(state.vibrator);
    state = ClassState{};
    state.vibrator = std::move(vibrator);
  }};
  return state;
}

template <class T>
void Keep(std::vector<T>& list, T item) {
  if (list.capacity() < kMaxRecords) list.reserve(kMaxRecords);  // once: later records reuse it
  // A full list of 256 drops its oldest 128 in one go and ends at 129 with the new item, so the
  // shift is paid once per 128 records rather than for each one.
  if (list.size() >= kMaxRecords) list.erase(list.begin(), list.begin() + static_cast<long>(list.size() / 2));
  list.push_back(std::move(item));
}

// NaN needs its own test because clamp compares false both ways and would return it unchanged.
float Sanitised01(float v) { return std::isnan(v) ? 0.f : std::clamp(v, 0.f, 1.f); }

}  // namespace

AudioController::AudioController(std::shared_ptr<const AudioSettings> settings) : settings_(std::move(settings)) {
  // Keeps settings_ non-null, as ApplyVolume, Settings and PlayRandomMusic dereference it
  // unchecked.
  if (!settings_) settings_ = std::make_shared<AudioSettings>();
}

AudioController* AudioController::Instance() { return State().instance.Get(); }

const AudioSettings& AudioController::Settings() {
  static const AudioSettings empty;
  AudioController* c = Instance();
  return c ? *c->settings_ : empty;
}

void AudioController::OnCreate() {
  ClassState& s = State();
  if (s.instance && s.instance.Get() != this)
    engine::Log::Warning("Tarnwick audio: a second audio controller replaces the first");
  s.instance = engine::Ref<AudioController>(this);

  auto* music = engine::SceneObject::Create("Music", &GetTransform());
  music_ = engine::Ref<engine::AudioSource>(music->AddComponent<engine::AudioSource>());
  music_->SetLoop(true);
  auto* sounds = engine::SceneObject::Create("Sounds", &GetTransform());
  sounds_ = engine::Ref<engine::AudioSource>(sounds->AddComponent<engine::AudioSource>());
  ApplyVolume();
}

void AudioController::OnDestroy() {
  ClassState& s = State();
  // A controller that has already been replaced must not clear its successor's registration.
  if (s.instance.Get() == this) s.instance = {};
}

void AudioController::ApplyVolume() {
  // The two factors multiply: volume 0.5 with musicVolume 0.4 gives the music source 0.2.
  const float volume = State().volume;
  if (music_) music_->SetVolume(volume * Sanitised01(settings_->musicVolume));
  if (sounds_) sounds_->SetVolume(volume * Sanitised01(settings_->soundVolume));
}

void AudioController::PlayRandomMusic() {
  AudioController* c = Instance();
  if (!c || !c->music_) return;
  // Empty slots are filtered out before the draw, so a list with gaps still starts a clip.
  std::vector<Clip> clips;
  for (const auto& clip : c->settings_->musicAudioClips)
    if (clip) clips.push_back(clip);
  if (clips.empty()) return;
  c->music_->SetClip(clips[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(clips.size())))]);
  c->music_->Play();
}

void AudioController::StopMusic() {
  if (AudioController* c = Instance(); c && c->music_) c->music_->Stop();
}

bool AudioController::IsMusicPlaying() {
  AudioController* c = Instance();
  return c && c->music_ && c->music_->IsPlaying();
}

void AudioController::SetVolume(float volume) {
  State().volume = Sanitised01(volume);
  if (AudioController* c = Instance()) c->ApplyVolume();
}

float AudioController::Volume() { return State().volume; }

void AudioController::PlaySound(const Clip& clip, float volumePercentage, float pitch) {
  AudioController* c = Instance();
  if (!c) return;
  if (!clip) {
    engine::Log::Warning("Tarnwick audio: a sound without a clip is not played");
    return;
  }
  if (!c->sounds_) return;
  if (std::isnan(pitch) || pitch <= 0) pitch = 1;
  // The record below keeps this clamped share, 1.5 becoming 1, without the helper's own volume,
  // which already sits on the source.
  const float volume = Sanitised01(volumePercentage);
  c->sounds_->PlayOneShot(clip, volume, pitch);
  Keep(State().played, PlayedSound{clip->name, volume, pitch, engine::Time::Now()});
}

bool AudioController::IsVibrationEnabled() { return State().vibrationEnabled; }
void AudioController::SetVibrationEnabled(bool enabled) { State().vibrationEnabled = enabled; }

void AudioController::Vibrate(int milliseconds) {
  if (milliseconds <= 0) return;
  ClassState& s = State();
  Keep(s.vibrations, Vibration{milliseconds, engine::Time::Now()});
  if (s.vibrator) s.vibrator(milliseconds);
}

void AudioController::SetVibrator(Vibrator vibrator) { State().vibrator = std::move(vibrator); }

std::vector<PlayedSound> AudioController::TakePlayedSounds() {
  std::vector<PlayedSound> out;
  // The swap hands over the buffer too, so the next Keep reserves afresh.
  out.swap(State().played);
  return out;
}

const std::vector<PlayedSound>& AudioController::PlayedSounds() { return State().played; }
const std::vector<Vibration>& AudioController::Vibrations() { return State().vibrations; }

}  // namespace Tarnwick
