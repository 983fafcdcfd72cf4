// The manager of the driving scene "gameplay". One scene holds every driving level: the manager
// shows the level chosen on the level panel, puts the chosen car on that level's start point,
// applies the volume and control settings, and serves the in-level buttons (pause, resume,
// retry, next, home, back to the garage). The car's referee (Col) starts the win and fail
// sequences; a win pays 500 coins once per attempt and unlocks the next level, and a rewarded
// video can skip the level.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"

class GManager final : public engine::Component {
 public:
  const char* TypeName() const override { return "GManager"; }
  const engine::InvokeTable* Invokables() const override;

  // Class-wide values: they survive scene reloads.
  static inline engine::Ref<GManager> gm;   // this manager, registered on start; used by the referee
  static inline bool iscarbuy = false;      // "buy_car": the menu opens on the garage
  static inline bool LevelSkip = false;     // a rewarded video was started to skip the level
  static void ResetStatics();
  // Brings the chosen level (MissionSelection_CS::levelno) and car (MainMenu::currentcar) within
  // what the scene holds, logging a choice that is not there and playing the first instead.
  static void ChooseWithin(int levelCount, int carCount);

  static constexpr int kWinCoins = 500;

  // Scene references.
  engine::Ref<engine::SceneObject> levelfailpanel, levelcomplete, levelpause;
  engine::Ref<engine::SceneObject> gameplaypannel, loading, ADloadingPanel, notAvailVideo;
  engine::Ref<engine::SceneObject> SteerImg, BtnsImg;
  std::vector<engine::Ref<engine::SceneObject>> players;      // one per garage car, hidden as authored
  std::vector<engine::Ref<engine::SceneObject>> strtpos;      // one start pose per level
  std::vector<engine::Ref<engine::SceneObject>> Levels;       // one layout per level, hidden as authored
  std::vector<engine::Ref<engine::SceneObject>> finishpoint;  // one parking-spot marker per level
  engine::Ref<engine::ui::Text> gamecoinstext, ColText;
  engine::Ref<engine::ui::Text> FailReason;  // the fail panel's line naming what ended the level
  engine::Ref<engine::AudioSource> panel_voice;
  std::shared_ptr<engine::AudioMixer> SoundMixer, MusicMixer;
  engine::Ref<engine::ui::Slider> SoundSlider, MusicSlider;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  void buttons(std::string_view nam);
  void ControlSetting(std::string_view str);
  void SetMusicVolume();
  void SetSoundVolume();
  void LoadMusicVolume();
  void LoadSoundVolume();

  engine::Routine Complete();
  engine::Routine FailCall();
  // What ended the level, told by the referee before it starts the fail sequence; the first one
  // told is the one the fail panel names.
  enum class FailCause { Unknown, ThirdBump, RedPost };
  void NoteFailCause(FailCause cause);
  static const char* FailText(FailCause cause);
  void level_comp();
  void level_fail();
  void level_comp2();

  void watchVideoBtnLevelSkip();
  void successfullyUnlockedLevelThroughWatchVideo();
  static bool NetworkStatsCheck();
  void panel_sound();

  // The level and car in play, the car's object (null when the scene lacks it).
  int Level() const;
  int Car() const;
  engine::SceneObject* PlayerCar() const;
  // "none", "pause", "complete" or "fail": the end or pause panel now shown.
  std::string ShownPanel() const;
  // Whether this attempt's win has been paid.
  bool WinPaid() const { return winPaid_; }
  // Whether the player has chosen to leave the level (retry, next, home, garage): from then on
  // the referee ignores the car, so the choice is what happens.
  bool Leaving() const { return leaving_; }

 private:
  // Delayed calls by name.
  void adLoadingfunc();
  void pause_ads();
  void restartdelay();
  void home_load();
  void autoband();
  void acb();
  void levelcomp3();
  void comp_ads();

  void Home();
  void Leave();
  void CallOffPause();
  void ReloadScene();
  void LeaveWinScreen();
  void SetRootCanvasMode(bool cameraSpace);
  void ApplyVolume(engine::ui::Slider* slider, const std::shared_ptr<engine::AudioMixer>& mixer, const char* parameter,
                   const char* key);
  void LoadVolume(engine::ui::Slider* slider, const char* key, void (GManager::*apply)());

  bool winPaid_ = false;
  bool mutedByWin_ = false;
  bool leaving_ = false;
  bool ended_ = false;  // the win or fail sequence has started
  FailCause failCause_ = FailCause::Unknown;
};
