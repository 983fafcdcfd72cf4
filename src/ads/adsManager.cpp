/*
 * Manages the game's banner, rectangle, interstitial and rewarded video, and turns their events
 * into counters, log lines and paid rewards. One instance survives scene loads. Each request
 * replaces the previous advert, subscribes its handlers and then loads; the show methods put the
 * advert on screen, and the full-screen kinds request a successor when they close. HoldBanners can
 * keep both banners off the screen for a while and remembers which of them to bring back. Reward
 * claims and the dump section register themselves during static initialisation.
 */
#include "src/ads/adsManager.h"

#include <chrono>
#include <utility>

#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Log.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "kit/ads/AdHandOffLayer.h"
#include "kit/ads/TestAdProvider.h"

using namespace Tarnwick::Ads;
using Tarnwick::Analytics::AnalyticsSdk;
using Tarnwick::Analytics::DependencyStatus;

namespace {

// Every reward claim of the program, registered before main.
std::vector<const adsManager::RewardClaim*>& Claims() {
  // Kept inside a function so that the list exists when the first claim registers, whatever order
  // the source files are initialised in. The list does not own the claims.
  static std::vector<const adsManager::RewardClaim*> claims;
  return claims;
}

// Devices with this much memory or less skip the game-start report.
constexpr int kGameStartReportMemoryMB = 512;

nlohmann::json FormatDump(const adsManager::FormatStats& s) {
  return {{"requested", s.requested}, {"loaded", s.loaded}, {"shown", s.shown}};
}

nlohmann::json Box(engine::Rect r) { return nlohmann::json::array({r.x, r.y, r.width, r.height}); }

// The screen box of each advert shown now.
nlohmann::json AreasDump(const adsManager& ads) {
  nlohmann::json areas = nlohmann::json::object();
  if (ads.myBannerView && ads.myBannerView->IsShown()) areas["banner"] = Box(ads.myBannerView->ScreenArea());
  if (ads.myRectBannerView && ads.myRectBannerView->IsShown())
    areas["rectangle"] = Box(ads.myRectBannerView->ScreenArea());
  // The provider is asked, not this manager, so the entry follows what is actually open.
  if (auto open = TestAdProvider::FullScreenFormat())
    areas[*open == AdFormat::Rewarded ? "rewarded" : "interstitial"] = Box(FullScreenArea());
  return areas;
}

nlohmann::json AdsDump() {
  adsManager* ads = adsManager::Instance.Get();
  if (!ads) return nullptr;
  // Copied before the list may be cleared below.
  nlohmann::json events = ads->reportedEvents;
  // Each event also wrote a log line. A dump being taken has already taken the log, so nothing
  // is pending then; a peek (a check between dumps) leaves the event's line pending and keeps
  // the events for the next dump.
  if (engine::Log::Pending().empty()) ads->reportedEvents.clear();
  nlohmann::json handOff = nullptr;
  if (auto* layer = AdHandOffLayer::Running())
    handOff = {{"interstitialsShown", layer->interstitialsShown}, {"videosShown", layer->videosShown}};
  nlohmann::json dump = {{"banner", FormatDump(ads->banner)},
                         {"rectangle", FormatDump(ads->rectangle)},
                         {"interstitial", FormatDump(ads->interstitial)},
                         {"rewarded", FormatDump(ads->rewarded)},
                         {"events", std::move(events)},
                         {"qualifies", adsManager::DeviceQualifies()},
                         {"provider", TestAdProvider::ModeName(TestAdProvider::Settings().mode)},
                         {"fullScreenOpen", TestAdProvider::FullScreenOpen()},
                         {"areas", AreasDump(*ads)},
                         {"handOff", std::move(handOff)}};
  // Claims share the top level with the fixed entries, so a claim named "banner", for instance,
  // would overwrite that entry.
  for (const adsManager::RewardClaim* claim : Claims()) dump[claim->name] = claim->pending;
  return dump;
}

const engine::ResetHook kResetHook{[] {
  adsManager::ResetStatics();
  // Waits for running checks, so a continuation from before the reset cannot switch collection
  // back on afterwards.
  AnalyticsSdk::Reset();
}};
// The comma expression gives the registration a value, so that initialising this constant performs
// it.
const bool kDumpAdded = (engine::Dump::AddSection("ads", &AdsDump), true);

// Removes, then adds: a repeated request never subscribes twice.
template <class Event, class Fn>
void Subscribe(Event& event, const void* key, Fn fn) {
  event.Remove(key);
  event.Add(key, std::move(fn));
}

}  // namespace

// Leaves the object itself alone. The next component created becomes the manager, and the game
// start can be reported again.
void adsManager::ResetStatics() {
  Instance.Reset();
  gameStartedLogged = false;
}

// The limit itself is excluded: a device with exactly kMemoryGateMB does not qualify.
bool adsManager::DeviceQualifies() { return engine::Application::SystemMemoryMB() > kMemoryGateMB; }

engine::Rect adsManager::BannerArea() {
  // Size and position must match those in RequestBannerAd. The area is given whether or not the
  // banner is showing, and is empty on a device that gets none.
  return DeviceQualifies() ? ScreenArea(AdSize::Banner(), AdPosition::Top) : engine::Rect{};
}

bool adsManager::RectangleShown() {
  const adsManager* ads = Instance.Get();
  return ads && ads->myRectBannerView && ads->myRectBannerView->IsShown();
}

engine::Rect adsManager::RectangleArea() {
  // Must match the size and position used in RequestRectBannerAd.
  return DeviceQualifies() ? ScreenArea(AdSize::MediumRectangle(), AdPosition::BottomLeft) : engine::Rect{};
}

const engine::InvokeTable* adsManager::Invokables() const {
  // The strings are the names CancelInvoke is given below, so a renamed method needs both changed.
  // The table is static because its address is handed out.
  static const engine::InvokeTable table = engine::MakeInvokeTable<adsManager>({
      {"RequestInterstitialAd", &adsManager::RequestInterstitialAd},
      {"RequestRewardedVideoAd", &adsManager::RequestRewardedVideoAd},
  });
  return &table;
}

void adsManager::DebugLog(std::string_view text) const {
  if (ShowDebugLogs) engine::Log::Info(text);
}

void adsManager::OnCreate() {
  // The first manager wins. One that arrives with a later scene destroys its own object and
  // returns before it reaches the SDK.
  if (!Instance) {
    Instance = engine::Ref<adsManager>(this);
  } else if (Instance.Get() != this) {
    engine::SceneObject::Destroy(&GetObject());
    return;
  }
  engine::SceneObject::KeepAcrossLoads(&GetObject());
  // Replaces every identifier before the requests read them. Both banner kinds share one test
  // identifier.
  if (IsShowTestAds) {
    AppID = MobileAds::kTestAppId;
    BannerAdID = MobileAds::kTestBannerId;
    RectBannerAdID = MobileAds::kTestBannerId;
    InterstitialAdID = MobileAds::kTestInterstitialId;
    RewardedVideoAdID = MobileAds::kTestRewardedId;
  }
  if (DeviceQualifies()) MobileAds::Initialize([](const InitializationStatus&) {});
}

void adsManager::OnStart() {
  // A duplicate on its way out must not start the report.
  if (Instance.Get() != this) return;
  // Static, so the report starts once per run and not once per component; ResetStatics clears it.
  if (!gameStartedLogged) {
    StartRoutine(GameStartReport());
    gameStartedLogged = true;
  }
}

void adsManager::OnDestroy() {
  // The handlers hold a plain pointer to this component, so its adverts have to go with it. A
  // duplicate has requested none, and its null pointers are skipped.
  for (auto* ad : std::initializer_list<AdObject*>{myBannerView.get(), myRectBannerView.get(),
                                                   myInterstitialAd.get(), rewardBasedVideo.get()})
    if (ad) ad->Destroy();
}

engine::Routine adsManager::GameStartReport() {
  // A limit separate from DeviceQualifies: 512 MB sends nothing, while 513 MB sends the event
  // after five real seconds.
  if (engine::Application::SystemMemoryMB() <= kGameStartReportMemoryMB) co_return;
  co_await engine::WaitRealSeconds(5.f);
  LogEvent("game_started");
}

// --- Banner -------------------------------------------------------------------------------

void adsManager::RequestBannerAd() {
  if (!DeviceQualifies()) return;
  BannerAdPosition = AdPosition::Top;
  if (myBannerView) myBannerView->Destroy();
  myBannerView = std::make_shared<BannerView>(BannerAdID, AdSize::Banner(), BannerAdPosition);
  isBannerAdLoaded = false;
  // The handlers are attached before LoadAd, so no answer can be missed.
  Subscribe(myBannerView->OnAdLoaded, this, [this] {
    engine::Log::Info("HandleAdLoaded event received");
    if (isBannerVisible) ShowBannerAd();
    isBannerAdLoaded = true;
    ++banner.loaded;
  });
  Subscribe(myBannerView->OnAdFailedToLoad, this, [](const AdError&) {});
  Subscribe(myBannerView->OnAdOpening, this, [this] { DebugLog("HandleAdOpened event received"); });
  Subscribe(myBannerView->OnAdClosed, this, [this] { DebugLog("HandleAdClosed event received"); });
  myBannerView->LoadAd(AdRequest::Default());
  // Keeps the banner off the screen when its load is answered, unless isBannerVisible makes the
  // handler above show it or ShowBannerAd is called.
  myBannerView->Hide();
  ++banner.requested;
}

void adsManager::ShowBannerAd() {
  if (!DeviceQualifies() || !myBannerView) return;
  // During a hold only the wish is noted, also for a banner that loads in the meantime;
  // HoldBanners(false) carries it out.
  if (bannersHeld_) {
    bannerWanted_ = true;
    return;
  }
  myBannerView->Show();
  // Show does not guarantee a visible banner, so only one that reports itself shown is counted.
  if (myBannerView->IsShown()) ++banner.shown;
}

void adsManager::HideBannerAd() {
  // Also withdraws a wish noted during a hold, so the banner does not return when the hold ends.
  bannerWanted_ = false;
  if (myBannerView) myBannerView->Hide();
}

// --- Rectangle ----------------------------------------------------------------------------

void adsManager::RequestRectBannerAd() {
  if (!DeviceQualifies()) return;
  // A requested rectangle shows itself as soon as it loads, unless HideRectBannerAd is called
  // first.
  isRectBannerAdVisible = true;
  if (myRectBannerView) myRectBannerView->Destroy();
  myRectBannerView = std::make_shared<BannerView>(RectBannerAdID, AdSize::MediumRectangle(), AdPosition::BottomLeft);
  isRectBannerAdLoaded = false;
  Subscribe(myRectBannerView->OnAdLoaded, this, [this] {
    // Must come before the show below, which returns at once while this flag is false.
    isRectBannerAdLoaded = true;
    ++rectangle.loaded;
    engine::Log::Info("HandleAdLoaded event received");
    if (isRectBannerAdVisible) ShowRectBannerAd();
  });
  Subscribe(myRectBannerView->OnAdFailedToLoad, this, [this](const AdError&) { isRectBannerAdLoaded = false; });
  Subscribe(myRectBannerView->OnAdOpening, this, [this] { DebugLog("HandleAdOpened event received"); });
  Subscribe(myRectBannerView->OnAdClosed, this, [this] { DebugLog("HandleAdClosed event received"); });
  myRectBannerView->LoadAd(AdRequest::Default());
  myRectBannerView->Hide();
  ++rectangle.requested;
}

void adsManager::ShowRectBannerAd() {
  if (!DeviceQualifies() || !myRectBannerView || !isRectBannerAdLoaded) return;
  if (bannersHeld_) {
    rectangleWanted_ = true;
    return;
  }
  myRectBannerView->Show();
  ++rectangle.shown;
}

// Only hides the rectangle. It stays loaded, so ShowRectBannerAd can bring it back without a new
// request; HideRectBannerAd is the one that destroys it.
void adsManager::DestroyRectBannerAd() {
  rectangleWanted_ = false;
  if (myRectBannerView) myRectBannerView->Hide();
}

void adsManager::HoldBanners(bool hold) {
  // A second hold would find both banners hidden and overwrite the wishes noted by the first.
  if (hold == bannersHeld_) return;
  if (hold) {
    // Noted before the hiding below, which changes what IsShown returns. If only the rectangle was
    // showing, only the rectangle returns afterwards.
    bannerWanted_ = myBannerView && myBannerView->IsShown();
    rectangleWanted_ = myRectBannerView && myRectBannerView->IsShown();
    if (myBannerView) myBannerView->Hide();
    if (myRectBannerView) myRectBannerView->Hide();
    bannersHeld_ = true;
    return;
  }
  // Cleared before the two calls below, which would otherwise just note the wish again.
  bannersHeld_ = false;
  if (std::exchange(bannerWanted_, false)) ShowBannerAd();
  if (std::exchange(rectangleWanted_, false)) ShowRectBannerAd();
}

// Gives the advert up for good: showing a rectangle again takes a new RequestRectBannerAd.
void adsManager::HideRectBannerAd() {
  if (!DeviceQualifies()) return;
  isRectBannerAdVisible = false;
  if (myRectBannerView) {
    myRectBannerView->Destroy();
    myRectBannerView.reset();
  }
  isRectBannerAdLoaded = false;
}

// --- Interstitial -------------------------------------------------------------------------

void adsManager::RequestInterstitialAd() {
  if (!DeviceQualifies()) return;
  if (myInterstitialAd) myInterstitialAd->Destroy();
  myInterstitialAd = std::make_shared<InterstitialAd>(InterstitialAdID);
  Subscribe(myInterstitialAd->OnAdLoaded, this, [this] {
    ++interstitial.loaded;
    DebugLog("HandleAdLoaded event received");
  });
  // A failed load also cancels any scheduled call of this request.
  Subscribe(myInterstitialAd->OnAdFailedToLoad, this, [this](const AdError&) { CancelInvoke("RequestInterstitialAd"); });
  Subscribe(myInterstitialAd->OnAdOpening, this, [this] {
    // Written when the page opens; no tap on the advert is involved.
    LogEvent("interstitial_clicked");
    DebugLog("HandleAdOpened event received");
  });
  Subscribe(myInterstitialAd->OnAdClosed, this, [this] {
    DebugLog("HandleAdClosed event received");
    // Has the next interstitial ready in advance. This replaces the very advert that is reporting,
    // which the provider's CloseFullScreen keeps alive until the event has been delivered.
    RequestInterstitialAd();
  });
  myInterstitialAd->LoadAd(AdRequest::Default());
  ++interstitial.requested;
}

void adsManager::ShowInterstitialAd() {
  if (!DeviceQualifies() || !myInterstitialAd || !myInterstitialAd->IsLoaded()) return;
  // Show may refuse, and then nothing is counted or logged.
  if (!myInterstitialAd->Show()) return;
  ++interstitial.shown;
  LogEvent("interstitial_showed");
}

// --- Rewarded video -----------------------------------------------------------------------

void adsManager::RequestRewardedVideoAd() {
  // Cleared first, so ShowRewardedVideoAd refuses until the new video has loaded.
  isRewardedVideoAdLoaded = false;
  if (rewardBasedVideo) rewardBasedVideo->Destroy();
  rewardBasedVideo = std::make_shared<RewardedAd>(RewardedVideoAdID);
  Subscribe(rewardBasedVideo->OnAdLoaded, this, [this] {
    isRewardedVideoAdLoaded = true;
    ++rewarded.loaded;
    DebugLog("HandleRewardBasedVideoLoaded event received");
  });
  Subscribe(rewardBasedVideo->OnAdFailedToLoad, this, [this](const AdError&) {
    isRewardedVideoAdLoaded = false;
    CancelInvoke("RequestRewardedVideoAd");
  });
  Subscribe(rewardBasedVideo->OnAdOpening, this, [this] {
    LogEvent("rewarded_clicked");
    DebugLog("HandleRewardBasedVideoOpened event received");
  });
  Subscribe(rewardBasedVideo->OnUserEarnedReward, this, [this](const Reward& reward) {
    char amount[32];
    // %g drops trailing zeros: 1 is written "1" and 2.5 as "2.5".
    std::snprintf(amount, sizeof amount, "%g", reward.amount);
    DebugLog(std::string("HandleRewardBasedVideoRewarded event received for ") + amount + " " + reward.type);
    // Paid when the reward is earned, not when the video closes, so a video closed early only
    // reaches the handler below and pays nothing.
    videoRewardDone();
  });
  Subscribe(rewardBasedVideo->OnAdClosed, this, [this] {
    DebugLog("HandleRewardBasedVideoClosed event received");
    isRewardedVideoAdLoaded = false;
    RequestRewardedVideoAd();
  });
  // Below the memory gate the SDK was never started: the request goes nowhere.
  if (DeviceQualifies()) rewardBasedVideo->LoadAd(AdRequest::Default());
  // Counted on every device, including those where no load was started.
  ++rewarded.requested;
}

void adsManager::ShowRewardedVideoAd() {
  if (!DeviceQualifies() || !isRewardedVideoAdLoaded || !rewardBasedVideo) return;
  if (!rewardBasedVideo->Show()) return;
  ++rewarded.shown;
  LogEvent("rewarded_showed");
}

adsManager::RewardClaim::RewardClaim(const char* name_, bool& pending_, bool (*pay_)())
    : name(name_), pending(pending_), pay(pay_) {
  // The list keeps this address, and pending is held by reference, so both the claim and its flag
  // must stay in place for as long as videos can pay.
  Claims().push_back(this);
}

// One video settles every pending claim. A claim whose pay returns false stays pending and is
// tried again after the next video.
void adsManager::videoRewardDone() {
  for (const RewardClaim* claim : Claims())
    if (claim->pending && claim->pay()) claim->pending = false;
}

// --- Analytics ----------------------------------------------------------------------------

void adsManager::LogEvent(std::string_view name) {
  // The hook forwards nothing to a service; the log and the dump show what passed through it.
  reportedEvents.emplace_back(name);
  engine::Log::Info("Analytics event " + std::string(name));
}

void adsManager::AnalyticsInitialization() {
  // The continuation may run on a worker thread and outlive this component: it only touches the
  // shared check record and the SDK; the log line is written from the main thread (OnUpdate).
  AnalyticsSdk::CheckAndFixDependenciesAsync([check = analyticsCheck_](DependencyStatus result) {
    // Stored before the failure flag is raised, so OnUpdate reads the new status once it sees the
    // flag.
    check->status.store(result);
    if (result == DependencyStatus::Available) {
      AnalyticsSdk::SetAnalyticsCollectionEnabled(true);
      AnalyticsSdk::SetUserProperty(Tarnwick::Analytics::kUserPropertySignUpMethod, "Google");
      AnalyticsSdk::SetUserId("uber_user_510");
      AnalyticsSdk::SetSessionTimeoutDuration(std::chrono::minutes(30));
    } else {
      check->failureToLog.store(true);
    }
  });
}

DependencyStatus adsManager::dependencyStatus() const { return analyticsCheck_->status.load(); }

void adsManager::OnUpdate() {
  // The puzzle never calls this manager, so the rectangle shown on the way into it, or one that
  // loads late, would stay over the lot, taking its taps, until the menu came back: while the
  // puzzle is the active scene it is hidden (still loaded) on the frame it shows, before it is
  // drawn.
  if (engine::Scenes::Active().name == kPuzzleSceneName && myRectBannerView && myRectBannerView->IsShown())
    DestroyRectBannerAd();

  // The exchange takes the flag down even when debug logs are off, so a failure is reported at
  // most once and not later, when the logs are switched on.
  if (analyticsCheck_->failureToLog.exchange(false) && ShowDebugLogs)
    engine::Log::Error(std::string("Could not resolve all analytics dependencies: ") +
                       Tarnwick::Analytics::DependencyStatusName(dependencyStatus()));
}
