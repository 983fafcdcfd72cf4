// The game kit's audio helper: named sound clip slots, background music picked at random from a
// list, one volume of its own for everything it plays (the listener's master volume is left to
// the scenes that use it), one-shot sounds with a volume percentage and a pitch, and device
// vibration of a given duration.
//
// One controller per scene that plays sound; its operations are class-wide and do nothing while
// no controller exists. Volume and the vibration state are class-wide and outlive the controller.
//
// Vibration: every vibration is recorded (Vibrations(); a bump makes one, so it writes no log
// line, which would take a string from the heap); the platform may install a vibrator, which on a
// desktop rumbles a connected game controller for the same time.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace Tarnwick {

// The designer-set audio settings asset.
struct AudioSettings {
  using Clip = std::shared_ptr<const engine::AudioClip>;

  struct Sounds {
    Clip buttonSound, finishAudioClip, obstacleHitAudioClip, drivingAwayAudioClip, finalCoinCollectClip,
        bounceSpawnAudioClip, bounceHideAudioClip, hornShort, hornLong;
  };
  struct Vibrations {
    int shortVibration = 30;  // milliseconds
    int longVibration = 250;
  };

  Sounds sounds;
  std::vector<Clip> musicAudioClips;
  Vibrations vibrations;
  float musicVolume = 0.4f;  // of the helper's volume
  float soundVolume = 1.f;
};

// One sound the helper started, for whoever reports what played.
struct PlayedSound {
  std::string clip;
  float volume = 1, pitch = 1;
  float time = 0;  // scaled clock
};

struct Vibration {
  int milliseconds = 0;
  float time = 0;
};

class AudioController : public engine::Component {
 public:
  using Clip = AudioSettings::Clip;

  explicit AudioController(std::shared_ptr<const AudioSettings> settings = nullptr);
  const char* TypeName() const override { return "AudioController"; }

  static AudioController* Instance();
  // The settings of the live controller; empty settings (no clips) without one.
  static const AudioSettings& Settings();
  static const AudioSettings::Sounds& Sounds() { return Settings().sounds; }
  static const AudioSettings::Vibrations& VibrationDurations() { return Settings().vibrations; }

  // Starts one of the music clips, chosen at random, looping. Nothing without music clips.
  static void PlayRandomMusic();
  static void StopMusic();
  static bool IsMusicPlaying();

  // The helper's own volume, 0..1, applied to every source it plays through.
  static void SetVolume(float volume);
  static float Volume();

  // A one-shot of `clip` at `volumePercentage` (0..1) of the helper's volume and at `pitch`.
  static void PlaySound(const Clip& clip, float volumePercentage = 1.f, float pitch = 1.f);

  // The player's vibration setting.
  static bool IsVibrationEnabled();
  static void SetVibrationEnabled(bool enabled);
  // Vibrates for `milliseconds` (ignores the vibration setting: callers check it): logged, and
  // passed to the vibrator when one is installed.
  static void Vibrate(int milliseconds);
  // The platform's vibrator (a phone's motor, a game controller's rumble). Null removes it.
  using Vibrator = std::function<void(int milliseconds)>;
  static void SetVibrator(Vibrator vibrator);

  // What played and vibrated since the last take, oldest first.
  static std::vector<PlayedSound> TakePlayedSounds();
  static const std::vector<PlayedSound>& PlayedSounds();
  static const std::vector<Vibration>& Vibrations();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void ApplyVolume();

  std::shared_ptr<const AudioSettings> settings_;
  engine::Ref<engine::AudioSource> music_, sounds_;
};

}  // namespace Tarnwick
