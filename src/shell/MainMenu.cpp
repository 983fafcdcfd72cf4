/*
 * Runs the main menu: moving between panels, browsing and buying cars, volumes, and the way into
 * either game mode. Button names arrive at Buttons_name, which plays the click and switches panels
 * or calls the garage methods. The shown car is `index`, shared by browsing, buying and the video
 * reward, while currentcar changes only at start and on "select". Stored preferences carry the
 * chosen car, ownership and volumes between runs. Delayed steps go through Invoke by method name
 * or through a routine.
 */
#include "src/shell/MainMenu.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <cstdio>

#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "src/common/ControlScheme.h"
#include "src/common/Purse.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "kit/ControlSettings.h"
#include "src/ads/adsManager.h"
#include "src/driving/GManager.h"
#include "src/shell/ShellConfig.h"
#include "src/shell/StickWithItUI.h"

using engine::Prefs;

namespace {

nlohmann::json MenuDump() {
  MainMenu* m = MainMenu::instance.Get();
  if (!m) return nullptr;
  return {{"panel", m->ShownPanel()},
          {"index", m->index},
          {"coins", m->coins},
          {"selectedMode", m->selectedModeNo},
          {"control", Prefs::GetString("control")},
          {"controlMode", Tarnwick::ControlSettings::ModeName(Tarnwick::ControlSettings::Mode())}};
}

const engine::ResetHook kResetHook{&MainMenu::ResetStatics};
// A car shown in the garage is unlocked by a watched video while a menu is there to hand it over.
const adsManager::RewardClaim kCarUnlockClaim{"CarsUnlock", MainMenu::CarsUnlock, [] {
  MainMenu* menu = engine::FindObjectOfType<MainMenu>();
  if (menu) menu->successfullyUnlockedCarThroughWatchVideo();
  // False tells the caller that no menu was there to take the reward.
  return menu != nullptr;
}};
// The comma expression only serves to run AddSection during static initialisation; the constant
// itself carries no information.
const bool kDumpAdded = (engine::Dump::AddSection("menu", &MenuDump), true);

void SetActive(const engine::Ref<engine::SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}

bool IsActive(const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveSelf(); }

// Returns null for an index outside the list, so the lists of details and prices may be shorter
// than the list of cars.
template <class T>
T* At(std::vector<engine::Ref<T>>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? list[i].Get() : nullptr;
}

adsManager* Ads() { return adsManager::Instance.Get(); }

// The driving mode's request to open the menu on the garage.
bool DrivingAskedForGarage() { return GManager::iscarbuy; }

void OpenLink(const std::string& url) {
  if (!url.empty()) engine::Application::OpenURL(url);
}

}  // namespace

std::string CarOwnershipKey(int carIndex) { return "car" + std::to_string(carIndex); }

void MainMenu::ResetStatics() {
  instance.Reset();
  menu.Reset();
  currentcar = 0;
  currentlevel = 1;
  CarsUnlock = false;
  isLotwhirl = false;
}

const engine::InvokeTable* MainMenu::Invokables() const {
  // Invoke finds methods by these strings, so a delayed call needs its name listed here exactly as
  // it is passed.
  static const engine::InvokeTable table = engine::MakeInvokeTable<MainMenu>({
      {"play_loading", &MainMenu::play_loading},
      {"loadingg", &MainMenu::loadingg},
  });
  return &table;
}

void MainMenu::OnCreate() {
  // The first menu keeps the slot, unlike `menu`, which OnStart overwrites.
  if (!instance) instance = engine::Ref<MainMenu>(this);
  StickWithItUI::IsClicked = false;
  if (MusicSlider) {
    // The slider is set without notifying, then the volume is applied once by hand. With no stored
    // value the slider's own position is applied and becomes the stored one.
    if (Prefs::HasKey("MusicVolume")) MusicSlider->SetValueWithoutNotify(Prefs::GetFloat("MusicVolume"));
    SetMusicVolume();
  }
  if (SoundSlider) {
    if (Prefs::HasKey("SoundVolume")) SoundSlider->SetValueWithoutNotify(Prefs::GetFloat("SoundVolume"));
    SetSoundVolume();
  }
}

void MainMenu::OnStart() {
  ControlSetting(Prefs::GetString("control"));
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  // Undoes what Lotwhirl sets for the other mode: its render pipeline and the portrait
  // orientation.
  engine::RenderSettings::SetPipeline(nullptr);
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  menu = engine::Ref<MainMenu>(this);
  // The first car is owned from the start, so the fallback to index 0 below lands on an owned car.
  Prefs::SetInt(CarOwnershipKey(0), 1);
  index = Prefs::GetInt("car", 0);
  if (index < 0 || index >= static_cast<int>(cars.size())) {
    // A stored car the garage does not have (a damaged or foreign store) falls back to car 0.
    if (!cars.empty()) engine::Log::Warning("Main menu: stored car " + std::to_string(index) + " is not in the garage");
    index = 0;
  }
  currentcar = index;
  ShowCar(true);
  // Must follow ShowCar(true), which has just switched the price tag on along with the car. For an
  // owned car 1 to 3 the tag goes off again.
  if (index >= 1 && index <= 3 && Prefs::GetInt(CarOwnershipKey(index)) == 1) {
    if (auto* price = At(carprice, index)) price->SetActive(false);
    SetActive(videoBtnCarUnlock, false);
  }
  SetActive(garaj, true);
  // When the driving mode asked for the garage, the menu opens there directly, with the garage
  // camera in place of the menu's.
  if (DrivingAskedForGarage()) {
    SetActive(garagepanel, true);
    SetActive(garagecamera, true);
    SetActive(mainmenucamera, false);
    SetActive(menupanel, false);
    SetActive(garaj, true);
  }
  if (auto* ads = Ads()) {
    ads->ShowBannerAd();
    ads->DestroyRectBannerAd();
  }
}

int MainMenu::GameCoins() { return Tarnwick::Purse::GameCoins(); }

void MainMenu::AddGameCoins(int amount) { Tarnwick::Purse::AddGameCoins(amount); }

void MainMenu::OnUpdate() {
  // The purse is read again each frame, so coins changed elsewhere show up without any
  // notification.
  coins = GameCoins();
  if (cointext) {
    char text[32];
    std::snprintf(text, sizeof text, "%d", coins);
    cointext->SetText(text);
  }
}

void MainMenu::OnDestroy() {
  if (instance.Get() == this) instance.Reset();
}

// --- Volumes and controls -----------------------------------------------------------------

void MainMenu::ApplyVolume(engine::ui::Slider* slider, const std::shared_ptr<engine::AudioMixer>& mixer,
                           const char* parameter, const char* key) {
  // Without a slider neither the mixer nor the stored value is touched. Otherwise the linear
  // position becomes decibels: 1 gives 0 dB, 0.5 about -6 dB and 0.1 gives -20 dB. The preference
  // keeps the linear value, so it can go straight back into the slider.
  if (!slider) return;
  float v = slider->Value();
  // A zero volume is minus infinity decibels: the mixer takes it as silence.
  if (mixer) mixer->SetFloat(parameter, 20.f * std::log10(v));
  Prefs::SetFloat(key, v);
}

void MainMenu::SetMusicVolume() { ApplyVolume(MusicSlider.Get(), MusicMixer, "Music", "MusicVolume"); }
void MainMenu::SetSoundVolume() { ApplyVolume(SoundSlider.Get(), SoundMixer, "Sound", "SoundVolume"); }

void MainMenu::ControlSetting(std::string_view str) { Tarnwick::ControlScheme::Choose(str, SteerImg.Get(), BtnsImg.Get()); }

void MainMenu::Reset() {
  SetActive(BtnsImg, true);
  SetActive(SteerImg, false);
  Tarnwick::ControlSettings::SetMode(Tarnwick::ControlMode::TouchButtons);
}

// --- Modes --------------------------------------------------------------------------------

void MainMenu::ModeSelection(int Mode) {
  // Mode 3 shows the notice and hides the select button but leaves selectedModeNo as it was. Other
  // numbers change nothing.
  if (Mode == 1 || Mode == 2) {
    SetActive(SelectBtn, true);
    SetActive(CommingSoon, false);
    selectedModeNo = Mode;
  } else if (Mode == 3) {
    SetActive(SelectBtn, false);
    SetActive(CommingSoon, true);
  }
}

void MainMenu::SelectedMode() {
  if (selectedModeNo == 2) Lotwhirl();
  else if (selectedModeNo == 1) LoadingScreen();
}

void MainMenu::LoadingScreen() {
  SetActive(loading, true);
  Rect_adShow();
  // The loading panel stays up for four seconds, then play_loading swaps the menu for the garage.
  Invoke("play_loading", 4.f);
}

void MainMenu::play_loading() {
  SetActive(loading, false);
  SetActive(menupanel, false);
  SetActive(garagepanel, true);
  SetActive(garagecamera, true);
  SetActive(mainmenucamera, false);
  if (auto* ads = Ads()) ads->DestroyRectBannerAd();
  buton_sound();
}

void MainMenu::Lotwhirl() {
  buton_sound();
  SetActive(loading, true);
  Rect_adShow();
  // Orientation and pipeline are switched before the load starts, so the puzzle scene comes up
  // with both in place.
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  engine::RenderSettings::SetPipeline(rPLine);
  isLotwhirl = true;
  engine::Scenes::LoadAsync("Game");
}

// --- Dispatcher ---------------------------------------------------------------------------

void MainMenu::Buttons_name(std::string_view name) {
  // Names are compared exactly, including case, and an unknown name falls through without effect.
  auto* ads = Ads();
  if (name == "drive") {
  } else if (name == "quit") {
    buton_sound();
    SetActive(menupanel, false);
    SetActive(quitpanel, true);
    Rect_adShow();
    panel_sound();
  } else if (name == "yes") {
    buton_sound();
    engine::Application::Quit();
  } else if (name == "no") {
    buton_sound();
    SetActive(quitpanel, false);
    SetActive(menupanel, true);
    if (ads) ads->DestroyRectBannerAd();
  } else if (name == "rate") {
    buton_sound();
    OpenLink(ShellConfig::Get().rateUrl);
  } else if (name == "MoreGames") {
    buton_sound();
    OpenLink(ShellConfig::Get().moreGamesUrl);
  } else if (name == "QuarrytideBtn_UTM") {
    buton_sound();
    // The indices follow the order of the configured list, not the order of these branches.
    OpenLink(ShellConfig::Get().promotedUrls[1]);
  } else if (name == "EmberlaneBtn_UTM") {
    buton_sound();
    OpenLink(ShellConfig::Get().promotedUrls[0]);
  } else if (name == "GlimmerfoldBtn_UTM") {
    buton_sound();
    OpenLink(ShellConfig::Get().promotedUrls[2]);
  } else if (name == "select") {
    buton_sound();
    // Both the static and the stored choice are set, so the car is known in this run and in the
    // next. The garage is put away behind the loading panel, and loadingCall then opens the
    // levels.
    currentcar = index;
    SetActive(garagepanel, false);
    SetActive(loading, true);
    Prefs::SetInt("car", index);
    SetActive(mainmenucamera, true);
    SetActive(garagecamera, false);
    SetActive(garaj, false);
    StartRoutine(loadingCall());
  } else if (name == "next") {
    buton_sound();
    Browse(+1);
  } else if (name == "pervs") {
    buton_sound();
    Browse(-1);
  } else if (name == "buy") {
    buton_sound();
    Buy();
  } else if (name == "back") {
    buton_sound();
    Back();
  } else if (name == "setting") {
    buton_sound();
    SetActive(settingpanel, true);
    SetActive(menupanel, false);
    Rect_adShow();
  } else if (name == "privacy") {
    OpenLink(ShellConfig::Get().developerUrl);
  }
}

engine::Routine MainMenu::loadingCall() {
  Rect_adShow();
  // The routine gives control back here for two seconds; the panel and the banner shown before the
  // wait are taken down after it.
  co_await engine::WaitSeconds(2.f);
  SetActive(loading, false);
  SetActive(levelpanel, true);
  if (auto* ads = Ads()) ads->DestroyRectBannerAd();
}

// --- Garage -------------------------------------------------------------------------------

void MainMenu::ShowCar(bool shown) {
  for (auto* list : {&cars, &carsdetails, &carprice})
    if (auto* o = At(*list, index)) o->SetActive(shown);
}

void MainMenu::MarkOwned() {
  SetActive(buybutton, false);
  SetActive(videoBtnCarUnlock, false);
  SetActive(selectbutton, true);
  if (auto* price = At(carprice, index)) price->SetActive(false);
}

void MainMenu::Browse(int step) {
  int count = static_cast<int>(cars.size());
  if (count == 0) return;
  ShowCar(false);
  // The added count keeps a step back from going negative: with 5 cars, 0 - 1 gives -1, then 4,
  // and 4 + 1 wraps to 0.
  index = ((index + step) % count + count) % count;
  ShowCar(true);
  if (Prefs::GetInt(CarOwnershipKey(index)) == 1) {
    SetActive(buybutton, false);
    SetActive(selectbutton, true);
    SetActive(videoBtnCarUnlock, false);
    // ShowCar has just switched the tag on, so it is taken off again for these owned cars.
    if (index >= 1 && index <= 3)
      if (auto* price = At(carprice, index)) price->SetActive(false);
    // Browsing onto an owned car already stores it as the chosen one, without waiting for
    // "select"; currentcar stays as it was.
    Prefs::SetInt("car", index);
  } else {
    SetActive(buybutton, true);
    SetActive(selectbutton, false);
    SetActive(videoBtnCarUnlock, true);
  }
}

void MainMenu::Buy() {
  int balance = GameCoins();
  // A balance of exactly kCarPrice is enough and leaves 0 coins.
  if (balance >= kCarPrice) {
    AddGameCoins(-kCarPrice);
    // Shows the new balance at once instead of waiting for the next OnUpdate.
    coins = balance - kCarPrice;
    if (cointext) cointext->SetText(std::to_string(coins));
    Prefs::SetInt(CarOwnershipKey(index), 1);
    Prefs::SetInt("car", index);
    MarkOwned();
  } else {
    // The notice takes the garage panel's place, and NEC_FALSE swaps them back.
    SetActive(necc, true);
    SetActive(garagepanel, false);
  }
}

void MainMenu::Back() {
  // The first active panel in this order decides, and one call goes back one step: levels to
  // garage, garage to menu, settings to menu. With none of them active nothing happens.
  if (IsActive(levelpanel)) {
    SetActive(garagecamera, true);
    SetActive(mainmenucamera, false);
    SetActive(levelpanel, false);
    SetActive(garagepanel, true);
    SetActive(garaj, true);
  } else if (IsActive(garagepanel)) {
    SetActive(mainmenucamera, true);
    SetActive(garagepanel, false);
    SetActive(menupanel, true);
    SetActive(garagecamera, false);
  } else if (IsActive(settingpanel)) {
    SetActive(settingpanel, false);
    SetActive(menupanel, true);
    // Takes down the banner that opening the settings put up.
    if (auto* ads = Ads()) ads->DestroyRectBannerAd();
  }
}

void MainMenu::NEC_FALSE() {
  SetActive(necc, false);
  SetActive(garagepanel, true);
}

void MainMenu::watchVideoBtnCarUnlock() {
  engine::Log::Info("Showreward");
  // Raised before the advert is requested, so the unlock claim is already marked when a reward
  // comes in.
  CarsUnlock = true;
  engine::Log::Info("Showreward1");
  if (auto* ads = Ads()) ads->ShowRewardedVideoAd();
  engine::Log::Info("Showreward2");
}

// Unlocks the car `index` names when the reward arrives. No coins are taken, and the car also
// becomes the stored choice.
void MainMenu::successfullyUnlockedCarThroughWatchVideo() {
  Prefs::SetInt(CarOwnershipKey(index), 1);
  Prefs::SetInt("car", index);
  MarkOwned();
}

void MainMenu::reward() {
  AddGameCoins(200);
  engine::Log::Info("Coins: " + std::to_string(GameCoins()));
}

void MainMenu::level_selection(int level) {
  currentlevel = level;
  SetActive(loading, true);
  // loadingg runs six seconds later, behind the loading panel.
  Invoke("loadingg", 6.f);
  buton_sound();
}

// Goes to the scene that follows the active one in the build order, so that order decides where a
// chosen level starts.
void MainMenu::loadingg() { engine::Scenes::Load(engine::Scenes::Active().buildIndex + 1); }

void MainMenu::afterLoadingPlayBtn() {
  if (auto* ads = Ads()) ads->ShowInterstitialAd();
}

void MainMenu::Rect_adShow() {
  if (auto* ads = Ads()) ads->ShowRectBannerAd();
}

void MainMenu::link_1() { OpenLink(link1); }
void MainMenu::link_2() { OpenLink(link2); }

bool MainMenu::NetworkStatsCheck() {
  return engine::Application::Reachability() != engine::NetworkReachability::NotReachable;
}

void MainMenu::buton_sound() {
  // The click plays only at a listener volume of exactly 1; any lower volume silences it.
  if (butonsound && engine::AudioListener::Volume() == 1.f) butonsound->Play();
}

void MainMenu::panel_sound() {
  if (panel_voice && engine::AudioListener::Volume() == 1.f) panel_voice->Play();
}

std::string MainMenu::ShownPanel() const {
  // The order is the priority when several panels are active. LoadingScreen leaves the menu panel
  // on under the loading panel, for instance, and the answer is then "loading".
  const std::pair<const engine::Ref<engine::SceneObject>*, const char*> panels[] = {
      {&loading, "loading"}, {&necc, "notEnoughCoins"}, {&quitpanel, "quit"},     {&settingpanel, "settings"},
      {&levelpanel, "levels"}, {&garagepanel, "garage"}, {&menupanel, "menu"}};
  for (auto& [panel, name] : panels)
    if (IsActive(*panel)) return name;
  return "none";
}
