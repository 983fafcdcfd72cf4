#include "content/GameSounds.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "src/puzzle/presentation/GameAudioController.h"

namespace content {
namespace {

using Clip = std::shared_ptr<const engine::AudioClip>;
constexpr int kRate = 22050;
constexpr float kTau = 2.f * engine::kPi;

// Repeatable noise in -1..1 for sample time t: the clips sound the same on every run and leave
// the game's random generator alone.
float Noise(float t) {
  auto n = static_cast<uint32_t>(t * kRate) * 747796405u + 2891336453u;
  n = ((n >> ((n >> 28) + 4)) ^ n) * 277803737u;
  n = (n >> 22) ^ n;
  return static_cast<float>(n) / 2147483648.f - 1.f;
}

// Attack of `attack` seconds, then an exponential fall with time constant `decay`.
float Envelope(float t, float attack, float decay) {
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / decay);
}

float Sine(float phase) { return std::sin(kTau * phase); }
// A softened square: brighter than a sine, less harsh than a pure square.
float Buzz(float phase) { return std::tanh(3.f * Sine(phase)); }

// A sweep from f0 to f1 over `length` seconds; the phase is the integral of the frequency.
float SweepPhase(float t, float f0, float f1, float length) {
  const float k = (f1 - f0) / length;
  return f0 * t + 0.5f * k * t * t;
}

Clip Click() {
  return engine::AudioClip::Synthesize("button", 0.08f, kRate, [](float t) {
    return 0.7f * Envelope(t, 0.002f, 0.015f) * (0.8f * Sine(1400.f * t) + 0.2f * Noise(t));
  });
}

Clip Finish() {
  // Two rising notes, the second ringing longer.
  return engine::AudioClip::Synthesize("finish", 0.5f, kRate, [](float t) {
    const float a = t < 0.12f ? Envelope(t, 0.004f, 0.06f) * Sine(880.f * t) : 0.f;
    const float u = t - 0.1f;
    const float b = u > 0 ? Envelope(u, 0.004f, 0.14f) * (Sine(1318.5f * u) + 0.3f * Sine(2637.f * u)) : 0.f;
    return 0.5f * (a + b);
  });
}

Clip Hit() {
  return engine::AudioClip::Synthesize("obstacle_hit", 0.25f, kRate, [](float t) {
    const float body = Sine(SweepPhase(t, 160.f, 60.f, 0.25f)) * Envelope(t, 0.002f, 0.07f);
    const float crack = Noise(t) * Envelope(t, 0.001f, 0.02f);
    return 0.8f * body + 0.4f * crack;
  });
}

Clip DrivingAway() {
  // An engine revving up: a buzzing sweep with a growl that swells and fades.
  return engine::AudioClip::Synthesize("driving_away", 0.7f, kRate, [](float t) {
    const float phase = SweepPhase(t, 70.f, 180.f, 0.7f);
    const float swell = std::sin(engine::kPi * t / 0.7f);
    return 0.35f * swell * (Buzz(phase) + 0.4f * Buzz(2.f * phase) + 0.15f * Noise(t));
  });
}

Clip CoinCollect() {
  return engine::AudioClip::Synthesize("coin_collect", 0.22f, kRate, [](float t) {
    const float first = t < 0.06f ? Sine(1568.f * t) : 0.f;
    const float second = t >= 0.05f ? Sine(2093.f * t) : 0.f;
    return 0.45f * Envelope(t, 0.002f, 0.07f) * (first + second);
  });
}

Clip Pop(const char* name, float f0, float f1) {
  return engine::AudioClip::Synthesize(name, 0.13f, kRate, [f0, f1](float t) {
    return 0.5f * Envelope(t, 0.003f, 0.04f) * Sine(SweepPhase(t, f0, f1, 0.13f));
  });
}

Clip Horn(const char* name, float seconds) {
  // Two detuned tones a third apart, like a car's twin horn.
  return engine::AudioClip::Synthesize(name, seconds, kRate, [seconds](float t) {
    const float edge = std::min({1.f, t / 0.01f, (seconds - t) / 0.04f});
    return 0.3f * std::max(0.f, edge) * (Buzz(410.f * t) + Buzz(512.f * t));
  });
}

// A looping tune: a bass on the beat and an arpeggio over a four-chord progression.
Clip Music(const char* name, const std::vector<float>& roots, float bpm) {
  const float beat = 60.f / bpm;
  const float bar = 4.f * beat;
  const float length = bar * static_cast<float>(roots.size());
  return engine::AudioClip::Synthesize(name, length, kRate, [roots, beat, bar](float t) {
    const auto chord = static_cast<size_t>(t / bar) % roots.size();
    const float root = roots[chord];
    const float inBeat = std::fmod(t, beat);
    const float bass = 0.35f * Envelope(inBeat, 0.005f, 0.18f) * Sine(root * 0.5f * t);
    static constexpr float kSteps[4] = {1.f, 1.25f, 1.5f, 2.f};  // root, third, fifth, octave
    const float eighth = beat * 0.5f;
    const auto step = static_cast<size_t>(t / eighth) % 4;
    const float inEighth = std::fmod(t, eighth);
    const float lead = 0.18f * Envelope(inEighth, 0.004f, 0.09f) * Sine(root * 2.f * kSteps[step] * t);
    return bass + lead;
  });
}

}  // namespace

std::shared_ptr<const Tarnwick::AudioSettings> PuzzleAudioSettings() {
  static const std::shared_ptr<const Tarnwick::AudioSettings> settings = [] {
    auto s = std::make_shared<Tarnwick::AudioSettings>();
    s->sounds.buttonSound = Click();
    s->sounds.finishAudioClip = Finish();
    s->sounds.obstacleHitAudioClip = Hit();
    s->sounds.drivingAwayAudioClip = DrivingAway();
    s->sounds.finalCoinCollectClip = CoinCollect();
    s->sounds.bounceSpawnAudioClip = Pop("bounce_spawn", 320.f, 900.f);
    s->sounds.bounceHideAudioClip = Pop("bounce_hide", 900.f, 320.f);
    s->sounds.hornShort = Horn("horn_short", 0.25f);
    s->sounds.hornLong = Horn("horn_long", 0.8f);
    s->musicAudioClips = {Music("music_sunny", {261.6f, 220.f, 174.6f, 196.f}, 112.f),
                          Music("music_drive", {293.7f, 246.9f, 196.f, 220.f}, 124.f)};
    s->vibrations = {30, 250};
    return s;
  }();
  return settings;
}

engine::SceneObject* CreatePuzzleAudio(engine::Transform* parent) {
  auto* audio = engine::SceneObject::Create("Audio", parent);
  audio->AddComponent<Tarnwick::AudioController>(PuzzleAudioSettings());
  audio->AddComponent<Tarnwick::GameAudioController>();
  return audio;
}

}  // namespace content
