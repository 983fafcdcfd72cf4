// The app's single advert component. Its object lives in the start-up scene and survives every
// later scene change, so every screen reaches it through adsManager::Instance. It owns one SDK
// object per format (top banner, 300 x 250 rectangle at the bottom-left, interstitial, rewarded
// video), loads them, shows and hides them on request, loads the next interstitial and rewarded
// video after each one closes, and hands an earned reward to the screen that asked for it.
// Devices reporting 1024 MB of memory or less get no adverts at all.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "kit/ads/Advertising.h"
#include "kit/analytics/Analytics.h"
#include "src/ads/ValueRecords.h"

class adsManager final : public engine::Component {
 public:
  const char* TypeName() const override { return "adsManager"; }
  const engine::InvokeTable* Invokables() const override;

  static inline engine::Ref<adsManager> Instance;
  // The game-start report has been started in this run of the app.
  static inline bool gameStartedLogged = false;
  static void ResetStatics();

  // A reward that a watched video pays. Its owner sets `pending` when it starts the video for it;
  // `pay` hands the reward over, false while its payer is not in the scene (the claim then waits
  // for the next watched video). The menu and the driving manager each keep one, at namespace
  // scope, so the advert manager need not know either of them.
  class RewardClaim {
   public:
    RewardClaim(const char* name, bool& pending, bool (*pay)());
    const char* name;
    bool& pending;
    bool (*pay)();
  };

  // A device qualifies for adverts when it reports more than this much memory.
  static constexpr int kMemoryGateMB = 1024;
  static bool DeviceQualifies();
  // Where the banner and the rectangle show on the screen now, in pixels with the origin at the
  // bottom-left, whether shown or not (empty on a device that gets no adverts). Layouts keep
  // their controls out of them, as out of a notch.
  static engine::Rect BannerArea();
  static engine::Rect RectangleArea();
  // Whether the rectangle is on the screen now.
  static bool RectangleShown();

  // Configured identifiers (from the advert settings asset).
  std::string AppID, BannerAdID, RectBannerAdID, InterstitialAdID, RewardedVideoAdID;
  bool IsShowTestAds = false;
  bool ShowDebugLogs = false;
  Tarnwick::Ads::AdPosition BannerAdPosition = Tarnwick::Ads::AdPosition::Top;

  std::shared_ptr<Tarnwick::Ads::BannerView> myBannerView, myRectBannerView;
  std::shared_ptr<Tarnwick::Ads::InterstitialAd> myInterstitialAd;
  std::shared_ptr<Tarnwick::Ads::RewardedAd> rewardBasedVideo;

  bool isBannerVisible = true;
  bool isBannerAdLoaded = false;
  bool isRectBannerAdVisible = false;
  bool isRectBannerAdLoaded = false;
  bool isRewardedVideoAdLoaded = false;
  // Result of the analytics SDK's dependency check; only Available counts as success.
  Tarnwick::Analytics::DependencyStatus dependencyStatus() const;

  // Named values of the designers' tables; nothing fills or reads them.
  std::vector<StringValues> stringValues;
  std::vector<FloatValues> floatValues;
  std::vector<BoleanValues> boleanValues;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

  void RequestBannerAd();
  void ShowBannerAd();
  void HideBannerAd();
  void RequestRectBannerAd();
  void ShowRectBannerAd();
  // Hides the rectangle; it stays loaded.
  void DestroyRectBannerAd();
  // Clears the wish to show the rectangle and disposes of it.
  void HideRectBannerAd();
  // While a screen covers the whole game (the consent panel), the banner and the rectangle keep
  // loading but stay off the screen; released, each shows that was shown or asked to show
  // meanwhile (a rectangle that loaded while held, for one).
  void HoldBanners(bool hold);
  bool BannersHeld() const { return bannersHeld_; }
  void RequestInterstitialAd();
  void ShowInterstitialAd();
  void RequestRewardedVideoAd();
  void ShowRewardedVideoAd();
  // Pays every pending claim whose payer is there.
  void videoRewardDone();

  // The analytics hook: every event report of the app passes through here.
  void LogEvent(std::string_view name);
  void AnalyticsInitialization();

  // Per-format counters for the state dump, and the events seen since the last dump.
  struct FormatStats {
    int requested = 0, loaded = 0, shown = 0;
  };
  FormatStats banner, rectangle, interstitial, rewarded;
  std::vector<std::string> reportedEvents;

 private:
  // Shared with the analytics continuation, which may run on a worker thread after this
  // component is gone.
  struct AnalyticsCheck {
    std::atomic<Tarnwick::Analytics::DependencyStatus> status{Tarnwick::Analytics::DependencyStatus::UnavailableOther};
    std::atomic<bool> failureToLog{false};
  };
  std::shared_ptr<AnalyticsCheck> analyticsCheck_ = std::make_shared<AnalyticsCheck>();
  static constexpr const char* kPuzzleSceneName = "Game";
  bool bannersHeld_ = false, bannerWanted_ = false, rectangleWanted_ = false;
  engine::Routine GameStartReport();
  void DebugLog(std::string_view text) const;
};
