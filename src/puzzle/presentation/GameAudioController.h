// The puzzle's one way to play sound effects and vibrations. Every operation is class-wide so
// callers need no reference; the controller itself starts the music and applies the persisted
// volume. Sounds that can fire many times a second (coins landing, objects bouncing in and out,
// vibrations on hits) are throttled to one per 0.07 s of game time, each with its own clock.
#pragma once
#include "engine/Component.h"
#include "engine/Object.h"

namespace Tarnwick {

class GameAudioController : public engine::Component {
 public:
  static constexpr float kThrottleSeconds = 0.07f;
  static constexpr float kHornDelaySeconds = 0.1f;

  const char* TypeName() const override { return "GameAudioController"; }
  static GameAudioController* Instance() { return instance.Get(); }

  // Sound plays while the persisted volume is not 0.
  static bool SoundEnabled();

  static void VibrateShort();
  static void VibrateLevelFinish();
  static void PlayButtonAudio();
  static void PlayFinalCoinCollect(float pitch);
  static void PlayBounceSpawn(float pitch);
  static void PlayBounceHide(float pitch);
  static void PlayFinishAudio();
  static void PlayObstacleHitAudio();
  static void PlayDrivingAwayAudio();
  // The hit sound now and the short horn 0.1 s later.
  static void PlayHornShortAudio();
  static void PlayHornLongAudio();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  static void ResetClassState();

 private:
  static engine::Ref<GameAudioController> instance;
  static float lastVibrationTime;
  static float lastCoinCollectedSound;
  static float lastBounceSpawnSound;
  static float lastBounceHideSound;
};

}  // namespace Tarnwick
