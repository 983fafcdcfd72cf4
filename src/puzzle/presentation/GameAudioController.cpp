/*
 * Plays the puzzle's sounds and vibrations through the shared AudioController, after checking the
 * sound or vibration setting. The component instance starts the music in OnCreate and hands the
 * saved settings over in OnStart; the play methods are static. Frequent effects also pass
 * PassThrottle, which keeps one clock per effect. The horns are the only sounds that need a live
 * instance, because their delayed call is given it.
 */
#include "src/puzzle/presentation/GameAudioController.h"

#include "engine/Reset.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "kit/AudioController.h"
#include "src/common/PrefsSettings.h"

namespace Tarnwick {

engine::Ref<GameAudioController> GameAudioController::instance;
float GameAudioController::lastVibrationTime = 0;
float GameAudioController::lastCoinCollectedSound = 0;
float GameAudioController::lastBounceSpawnSound = 0;
float GameAudioController::lastBounceHideSound = 0;

namespace {

// The instance reference and the clocks are static and outlive any one controller, so the reset is
// registered with the engine.
const engine::ResetHook kResetHook{[] { GameAudioController::ResetClassState(); }};

using Key = PrefsSettings::Key;

void Play(const AudioController::Clip& clip, float pitch = 1.f) { AudioController::PlaySound(clip, 1.f, pitch); }

// True, and the clock moved to now, when `last` is at least the throttle interval behind.
bool PassThrottle(float& last) {
  // A refused call leaves the clock alone. After a sound at 2.00 s, a call at 2.05 s is dropped
  // and one at 2.08 s plays, so a steady stream of calls can't silence the effect.
  const float now = engine::Time::Now();
  if (now - last < GameAudioController::kThrottleSeconds) return false;
  last = now;
  return true;
}

}  // namespace

void GameAudioController::ResetClassState() {
  instance = {};
  // The clocks hold game time. If that started again from 0 while a clock still stood at 300,
  // PassThrottle would refuse its effect for 300 s.
  lastVibrationTime = lastCoinCollectedSound = lastBounceSpawnSound = lastBounceHideSound = 0;
}

bool GameAudioController::SoundEnabled() {
  // Before the settings are read the asset's default volume holds, which is audible.
  return !PrefsSettings::IsLoaded() || PrefsSettings::GetFloat(Key::Volume) != 0.f;
}

void GameAudioController::OnCreate() {
  instance = engine::Ref<GameAudioController>(this);
  AudioController::PlayRandomMusic();
}

void GameAudioController::OnStart() {
  // Without loaded settings AudioController keeps the volume and vibration state it has.
  if (!PrefsSettings::IsLoaded()) return;
  AudioController::SetVolume(PrefsSettings::GetFloat(Key::Volume));
  AudioController::SetVibrationEnabled(PrefsSettings::GetBool(Key::Vibration));
}

void GameAudioController::OnDestroy() {
  // A controller destroyed after another has registered must not clear the newer one's reference.
  if (instance.Get() == this) instance = {};
}

void GameAudioController::VibrateShort() {
  // The clock moves even when vibration is switched off, as the setting is checked afterwards.
  if (!PassThrottle(lastVibrationTime)) return;
  if (AudioController::IsVibrationEnabled()) AudioController::Vibrate(AudioController::VibrationDurations().shortVibration);
}

void GameAudioController::VibrateLevelFinish() {
  if (AudioController::IsVibrationEnabled()) AudioController::Vibrate(AudioController::VibrationDurations().longVibration);
}

void GameAudioController::PlayButtonAudio() {
  if (SoundEnabled()) Play(AudioController::Sounds().buttonSound);
}

void GameAudioController::PlayFinalCoinCollect(float pitch) {
  // The order matters: while sound is off the second test is not reached, so muted calls leave the
  // clock untouched.
  if (SoundEnabled() && PassThrottle(lastCoinCollectedSound)) Play(AudioController::Sounds().finalCoinCollectClip, pitch);
}

void GameAudioController::PlayBounceSpawn(float pitch) {
  if (SoundEnabled() && PassThrottle(lastBounceSpawnSound)) Play(AudioController::Sounds().bounceSpawnAudioClip, pitch);
}

void GameAudioController::PlayBounceHide(float pitch) {
  if (SoundEnabled() && PassThrottle(lastBounceHideSound)) Play(AudioController::Sounds().bounceHideAudioClip, pitch);
}

void GameAudioController::PlayFinishAudio() {
  if (SoundEnabled()) Play(AudioController::Sounds().finishAudioClip);
}

void GameAudioController::PlayObstacleHitAudio() {
  if (SoundEnabled()) Play(AudioController::Sounds().obstacleHitAudioClip);
}

void GameAudioController::PlayDrivingAwayAudio() {
  if (SoundEnabled()) Play(AudioController::Sounds().drivingAwayAudioClip);
}

void GameAudioController::PlayHornShortAudio() {
  if (!SoundEnabled()) return;
  // The sound setting is read now, not when the horn is due. Without an instance the horn is left
  // out, but the hit sound below still plays.
  if (GameAudioController* self = instance.Get())
    engine::Tween::DelayedCall(kHornDelaySeconds, [] { Play(AudioController::Sounds().hornShort); }, self);
  PlayObstacleHitAudio();
}

void GameAudioController::PlayHornLongAudio() {
  if (!SoundEnabled()) return;
  // Unlike the short horn, this one brings no hit sound with it.
  if (GameAudioController* self = instance.Get())
    engine::Tween::DelayedCall(kHornDelaySeconds, [] { Play(AudioController::Sounds().hornLong); }, self);
}

}  // namespace Tarnwick
