// The main menu of the "mainmenu" scene: mode choice, the garage (browse, buy, unlock by
// rewarded video, select), settings (music and sound volume, control scheme), quit dialog and
// outgoing links. Every button passes its own name to Buttons_name.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Render.h"
#include "engine/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "src/common/HandOff.h"

class MainMenu final : public engine::Component {
 public:
  const char* TypeName() const override { return "MainMenu"; }
  const engine::InvokeTable* Invokables() const override;

  // Class-wide values: they live as long as the app runs and survive scene changes.
  static inline engine::Ref<MainMenu> instance;  // the first live menu
  static inline engine::Ref<MainMenu> menu;      // set on start; read by the garage camera
  static inline int& currentcar = HandOff::currentcar;  // the car the driving mode spawns
  static inline int currentlevel = 1;            // level number recorded by level_selection
  static inline bool CarsUnlock = false;         // a rewarded video was started to unlock the shown car
  static inline bool& isLotwhirl = HandOff::isLotwhirl;  // set just before the puzzle scene loads; the puzzle camera clears it
  static void ResetStatics();

  // The price of every locked car.
  static constexpr int kCarPrice = 2000;
  // The shell's balance "gamecoins" (Tarnwick::Purse): read within range (a damaged save may hold
  // a debt) and added to without wrapping round; the driving mode pays its wins into it too.
  static int GameCoins();
  static void AddGameCoins(int amount);

  // Scene references.
  engine::Ref<engine::SceneObject> menupanel, quitpanel, levelpanel, garagepanel, necc;
  engine::Ref<engine::SceneObject> mainmenucamera, garagecamera, settingpanel, loading;
  engine::Ref<engine::SceneObject> SteerImg, BtnsImg;
  std::vector<engine::Ref<engine::SceneObject>> cars, carsdetails, carprice;
  engine::Ref<engine::SceneObject> buybutton, selectbutton, videoBtnCarUnlock;
  engine::Ref<engine::ui::Text> cointext;
  engine::Ref<engine::SceneObject> garaj, SelectBtn, CommingSoon;
  std::shared_ptr<engine::AudioMixer> SoundMixer, MusicMixer;
  engine::Ref<engine::ui::Slider> SoundSlider, MusicSlider;
  engine::Ref<engine::AudioSource> butonsound, panel_voice;
  std::string link1, link2;
  std::shared_ptr<engine::RenderPipelineAsset> rPLine;  // the render pipeline the puzzle scene needs
  std::vector<engine::Ref<engine::SceneObject>> Buttonslist;
  engine::Ref<engine::SceneObject> selecter;
  bool iscamerclicked = false;

  // State.
  int index = 0;
  int coins = 0;
  int selectedModeNo = 0;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  void Buttons_name(std::string_view name);
  void ModeSelection(int Mode);
  void SelectedMode();
  void LoadingScreen();
  void play_loading();
  void Lotwhirl();
  void ControlSetting(std::string_view str);
  void Reset();
  void SetMusicVolume();
  void SetSoundVolume();
  void watchVideoBtnCarUnlock();
  void successfullyUnlockedCarThroughWatchVideo();
  void NEC_FALSE();
  void reward();
  void level_selection(int level);
  void loadingg();
  void afterLoadingPlayBtn();
  void Rect_adShow();
  void link_1();
  void link_2();
  static bool NetworkStatsCheck();
  void buton_sound();
  void panel_sound();

  // Name of the panel now shown ("menu", "garage", "levels", "settings", "quit",
  // "notEnoughCoins", "loading") for the state dump.
  std::string ShownPanel() const;

 private:
  engine::Routine loadingCall();
  void Browse(int step);
  void Buy();
  void Back();
  void ShowCar(bool shown);
  void MarkOwned();
  void ApplyVolume(engine::ui::Slider* slider, const std::shared_ptr<engine::AudioMixer>& mixer,
                   const char* parameter, const char* key);
};

// The ownership key of a car: "car" followed by its index in decimal.
std::string CarOwnershipKey(int carIndex);
