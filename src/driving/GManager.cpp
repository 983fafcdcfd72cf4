#include "src/driving/GManager.h"

#include <cmath>

#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "engine/RigidBody.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "kit/CarController.h"
#include "src/ads/adsManager.h"
#include "src/common/ControlScheme.h"
#include "src/common/HandOff.h"
#include "src/common/Purse.h"
#include "src/driving/Col.h"
#include "src/driving/DrivingLevels.h"

using engine::Prefs;
using engine::SceneObject;

namespace {

const engine::ResetHook kResetHook{[] { GManager::ResetStatics(); }};
// A watched video skips the level being driven while its manager is there to unlock the next.
const adsManager::RewardClaim kLevelSkipClaim{"LevelSkip", GManager::LevelSkip, [] {
  GManager* manager = engine::FindObjectOfType<GManager>();
  if (manager) manager->successfullyUnlockedLevelThroughWatchVideo();
  return manager != nullptr;
}};

constexpr int kMainMenuBuildIndex = 1;

SceneObject* At(const std::vector<engine::Ref<SceneObject>>& list, int i) {
  return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].Get() : nullptr;
}

void Show(const engine::Ref<SceneObject>& o, bool shown) {
  if (SceneObject* obj = o.Get()) obj->SetActive(shown);
}

bool Shown(const engine::Ref<SceneObject>& o) { return o && o->ActiveSelf(); }

adsManager* Ads() { return adsManager::Instance.Get(); }

// The winner's bookkeeping, shared by a won and a skipped level.
void UnlockAfter(int n) {
  Prefs::SetInt(LevelKey(n), 1);
  if (n >= Prefs::GetInt("LatestLevelPlayed", 0)) Prefs::SetInt("LatestLevelPlayed", n + 1);
}

nlohmann::json DumpSection() {
  GManager* m = GManager::gm.Get();
  if (!m) return nullptr;
  nlohmann::json out;
  out["level"] = m->Level();
  out["car"] = m->Car();
  out["panel"] = m->ShownPanel();
  out["counterText"] = m->ColText ? m->ColText->GetText() : "";
  out["failReason"] = m->FailReason ? m->FailReason->GetText() : "";
  SceneObject* car = m->PlayerCar();
  Col* referee = car ? car->GetComponent<Col>() : nullptr;
  out["hits"] = referee ? referee->Colll : 0;
  if (car) {
    engine::Vec3 p = car->GetTransform().Position();
    out["carPosition"] = {p.x, p.y, p.z};
    auto* controller = car->GetComponent<Tarnwick::CarController>();
    out["carSpeed"] = controller ? controller->Speed() : 0.f;
    auto* body = car->GetComponent<engine::RigidBody>();
    out["kinematic"] = body && body->IsKinematic();
  }
  return out;
}

}  // namespace

// A level or car the scene does not hold (a stale choice, a level taken out of the data) falls
// back to the first one rather than leaving the player in an empty yard.
void GManager::ChooseWithin(int levelCount, int carCount) {
  int& n = HandOff::levelno;
  if (levelCount > 0 && (n < 0 || n >= levelCount)) {
    engine::Log::Error("[Driving] there is no level " + std::to_string(n) + " (there are " + std::to_string(levelCount) +
                       "); playing level 0");
    n = 0;
  }
  int& c = HandOff::currentcar;
  if (carCount > 0 && (c < 0 || c >= carCount)) {
    engine::Log::Error("[Driving] there is no car " + std::to_string(c) + " (there are " + std::to_string(carCount) +
                       "); driving car 0");
    c = 0;
  }
}

void GManager::ResetStatics() {
  gm.Reset();
  iscarbuy = false;
  LevelSkip = false;
}

const engine::InvokeTable* GManager::Invokables() const {
  static const engine::InvokeTable table = engine::MakeInvokeTable<GManager>({
      {"adLoadingfunc", &GManager::adLoadingfunc},
      {"pause_ads", &GManager::pause_ads},
      {"restartdelay", &GManager::restartdelay},
      {"home_load", &GManager::home_load},
      {"autoband", &GManager::autoband},
      {"acb", &GManager::acb},
      {"levelcomp3", &GManager::levelcomp3},
      {"comp_ads", &GManager::comp_ads},
  });
  return &table;
}

int GManager::Level() const { return HandOff::levelno; }
int GManager::Car() const { return HandOff::currentcar; }
SceneObject* GManager::PlayerCar() const { return At(players, Car()); }

void GManager::OnCreate() {
  engine::Dump::AddSection("driving", DumpSection);
  // Registered here already: the car shown below starts its referee before this manager
  // starts, and the referee writes its counter through the manager.
  gm = this;
  ChooseWithin(static_cast<int>(Levels.size()), static_cast<int>(players.size()));
  const int n = Level(), c = Car();

  if (SceneObject* car = PlayerCar()) {
    if (SceneObject* start = At(strtpos, n)) {
      const engine::Transform& pose = start->GetTransform();
      car->GetTransform().SetPositionAndRotation(pose.Position(), pose.Rotation());
    }
    car->SetActive(true);
  }
  if (SceneObject* layout = At(Levels, n)) layout->SetActive(true);
  iscarbuy = false;
  // The car's garage stand: a showroom piece with no place on the road.
  if (SceneObject* car = PlayerCar()) {
    const size_t stand = c == 0 ? 5 : 4;
    const auto& children = car->GetTransform().Children();
    if (stand < children.size()) children[stand]->Object().SetActive(false);
  }
  LoadMusicVolume();
  LoadSoundVolume();
  if (adsManager* ads = Ads()) {
    ads->ShowBannerAd();
    ads->DestroyRectBannerAd();
  }
}

void GManager::OnStart() {
  engine::Screen::SetSleepTimeout(engine::Screen::kNeverSleep);
  gm = this;
  ControlSetting(Prefs::GetString("control"));
}

void GManager::OnUpdate() {
  if (gamecoinstext) gamecoinstext->SetText(std::to_string(Tarnwick::Purse::GameCoins()));
}

void GManager::OnDestroy() {
  if (gm.Get() == this) gm.Reset();
  // However the scene is left, the menu must not open muted.
  LeaveWinScreen();
}

void GManager::buttons(std::string_view nam) {
  using engine::Time;
  if (nam == "pause") {
    // Nothing to pause once the level is over or the player is on the way out, nor again while a
    // pause is on its way (a second one would come after "resume").
    if (ended_ || leaving_ || IsInvoking("adLoadingfunc") || IsInvoking("pause_ads")) return;
    panel_sound();
    Show(ADloadingPanel, true);
    if (adsManager* ads = Ads()) ads->ShowRectBannerAd();
    Invoke("adLoadingfunc", 0.5f);
  } else if (nam == "resume") {
    Time::SetScale(1);
    Show(levelpause, false);
    SetRootCanvasMode(false);
    if (adsManager* ads = Ads()) ads->DestroyRectBannerAd();
  } else if (nam == "retry") {
    Leave();
    Show(loading, true);
    Invoke("restartdelay", 6.f);
  } else if (nam == "next") {
    Leave();
    if (Level() < static_cast<int>(Levels.size()) - 1) {
      HandOff::levelno = Level() + 1;
      ReloadScene();
    } else {
      Home();
    }
  } else if (nam == "home") {
    Leave();
    Home();
  } else if (nam == "rates") {
    // The rating prompt sits on the win screen, where time stands still: the win sequence it
    // starts again waits in scaled time and would leave its loading cover up for good.
    Time::SetScale(1);
    StartRoutine(Complete());
    Prefs::SetInt("rates", 1);
  } else if (nam == "later") {
    Time::SetScale(1);
    Prefs::SetInt("rates", 0);
    StartRoutine(Complete());
  } else if (nam == "buy_car") {
    // Pressed on the win screen, where time stands still; the menu's timed steps need it going.
    Leave();
    iscarbuy = true;
    Prefs::SetInt("meri", 1);
    engine::Scenes::Load(engine::Scenes::Active().buildIndex - 1);
  }
}

// The player leaves the level: time runs (the delays until the load count in it), the sound
// comes back, a pause on its way is called off, and the referee ignores the car from now on,
// so that a car rolling on under the loading cover can neither win nor fail.
void GManager::Leave() {
  leaving_ = true;
  engine::Time::SetScale(1);
  LeaveWinScreen();
  CallOffPause();
}

// A pause asked for just before the level ended or the player left would stop time under the
// end panel or the loading cover, and the delayed load would then never come.
void GManager::CallOffPause() {
  CancelInvoke("adLoadingfunc");
  CancelInvoke("pause_ads");
  Show(ADloadingPanel, false);
}

void GManager::Home() {
  Show(loading, true);
  if (adsManager* ads = Ads()) ads->DestroyRectBannerAd();
  Invoke("home_load", 4.f);
}

void GManager::ReloadScene() { engine::Scenes::Load(engine::Scenes::Active().buildIndex); }

// The win mutes the game under its panel; leaving that panel gives the sound back, or every
// later button and panel sound (which only play at full volume) would stay silent.
void GManager::LeaveWinScreen() {
  if (!mutedByWin_) return;
  mutedByWin_ = false;
  engine::AudioListener::SetVolume(1.f);
}

void GManager::adLoadingfunc() {
  if (adsManager* ads = Ads()) ads->ShowInterstitialAd();
  Invoke("pause_ads", 0.25f);
}

void GManager::pause_ads() {
  Show(ADloadingPanel, false);
  Show(levelpause, true);
  engine::Time::SetScale(0);
}

void GManager::restartdelay() { ReloadScene(); }
void GManager::home_load() { engine::Scenes::Load(kMainMenuBuildIndex); }

void GManager::SetRootCanvasMode(bool cameraSpace) {
  SceneObject* panel = levelpause.Get();
  if (!panel) return;
  engine::ui::Canvas* root = nullptr;
  for (engine::Transform* t = &panel->GetTransform(); t; t = t->Parent())
    if (auto* canvas = t->Object().GetComponent<engine::ui::Canvas>()) root = canvas;
  if (root)
    root->SetMode(cameraSpace ? engine::ui::RenderMode::ScreenSpaceCamera : engine::ui::RenderMode::ScreenSpaceOverlay);
}

engine::Routine GManager::Complete() {
  using engine::WaitSeconds;
  ended_ = true;
  CallOffPause();
  Show(gameplaypannel, false);
  Show(At(finishpoint, Level()), false);
  Show(loading, true);
  // The win is the player's from the moment the car stands in the bay: paid and saved now, it
  // survives the app being closed under the advert or the loading cover before the panel shows.
  // Another touch of the spot, or "rates" and "later", show the panel again but pay nothing more.
  if (!winPaid_) {
    winPaid_ = true;
    UnlockAfter(Level());
    Tarnwick::Purse::AddGameCoins(kWinCoins);
  }
  co_await WaitSeconds(1.5f);
  if (leaving_) co_return;  // left while it ran (after "rates" or "later" on the win screen)
  if (adsManager* ads = Ads()) {
    ads->ShowInterstitialAd();
    ads->ShowRectBannerAd();
  }
  co_await WaitSeconds(1.5f);
  if (leaving_) co_return;
  Show(loading, false);
  Show(levelcomplete, true);
  engine::AudioListener::SetVolume(0.f);
  mutedByWin_ = true;
  engine::Time::SetScale(0);
}

engine::Routine GManager::FailCall() {
  using engine::WaitSeconds;
  ended_ = true;
  CallOffPause();
  panel_sound();
  Show(ADloadingPanel, true);
  if (adsManager* ads = Ads()) ads->ShowRectBannerAd();
  co_await WaitSeconds(1.5f);
  if (leaving_) co_return;
  if (adsManager* ads = Ads()) ads->ShowInterstitialAd();
  co_await WaitSeconds(0.5f);
  if (leaving_) co_return;
  if (FailReason) FailReason->SetText(FailText(failCause_));
  Show(levelfailpanel, true);
  Show(ADloadingPanel, false);
}

void GManager::NoteFailCause(FailCause cause) {
  if (failCause_ == FailCause::Unknown) failCause_ = cause;
}

const char* GManager::FailText(FailCause cause) {
  switch (cause) {
    case FailCause::ThirdBump: return "That was your third bump.";
    case FailCause::RedPost: return "You touched a red post.";
    case FailCause::Unknown: break;
  }
  return "Mind the obstacles and the red posts.";
}

void GManager::level_comp() { StartRoutine(Complete()); }
void GManager::level_fail() { StartRoutine(FailCall()); }

void GManager::level_comp2() { Invoke("autoband", 0.2f); }
void GManager::autoband() { Invoke("acb", 5.f); }
void GManager::acb() { Invoke("levelcomp3", 0.1f); }

void GManager::levelcomp3() {
  panel_sound();
  if (Shown(levelcomplete)) return;
  Show(levelcomplete, true);
  SetRootCanvasMode(true);
  Invoke("comp_ads", 0.25f);
}

void GManager::comp_ads() {}

void GManager::watchVideoBtnLevelSkip() {
  if (!NetworkStatsCheck()) {
    Show(notAvailVideo, true);
    return;
  }
  if (adsManager* ads = Ads()) {
    LevelSkip = true;
    ads->ShowRewardedVideoAd();
  }
}

void GManager::successfullyUnlockedLevelThroughWatchVideo() {
  const int n = Level();
  if (n >= static_cast<int>(Levels.size()) - 1) return;
  UnlockAfter(n);
  HandOff::levelno = n + 1;
  ReloadScene();
}

bool GManager::NetworkStatsCheck() {
  return engine::Application::Reachability() != engine::NetworkReachability::NotReachable;
}

void GManager::panel_sound() {
  if (panel_voice && engine::AudioListener::Volume() == 1.f) panel_voice->Play();
}

void GManager::ControlSetting(std::string_view str) { Tarnwick::ControlScheme::Choose(str, SteerImg.Get(), BtnsImg.Get()); }

void GManager::ApplyVolume(engine::ui::Slider* slider, const std::shared_ptr<engine::AudioMixer>& mixer,
                           const char* parameter, const char* key) {
  if (!slider) return;
  const float v = slider->Value();
  if (mixer) mixer->SetFloat(parameter, 20.f * std::log10(v));
  Prefs::SetFloat(key, v);
}

void GManager::SetMusicVolume() { ApplyVolume(MusicSlider.Get(), MusicMixer, "Music", "MusicVolume"); }
void GManager::SetSoundVolume() { ApplyVolume(SoundSlider.Get(), SoundMixer, "Sound", "SoundVolume"); }

void GManager::LoadVolume(engine::ui::Slider* slider, const char* key, void (GManager::*apply)()) {
  if (slider && Prefs::HasKey(key)) slider->SetValueWithoutNotify(Prefs::GetFloat(key));
  (this->*apply)();
}

void GManager::LoadMusicVolume() { LoadVolume(MusicSlider.Get(), "MusicVolume", &GManager::SetMusicVolume); }
void GManager::LoadSoundVolume() { LoadVolume(SoundSlider.Get(), "SoundVolume", &GManager::SetSoundVolume); }

std::string GManager::ShownPanel() const {
  if (Shown(levelcomplete)) return "complete";
  if (Shown(levelfailpanel)) return "fail";
  if (Shown(levelpause)) return "pause";
  return "none";
}
