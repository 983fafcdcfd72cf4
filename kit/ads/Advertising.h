// The kit's mobile advertising SDK: banners (any size, at a screen position), interstitials and
// rewarded videos, each with load, show, hide and dispose, and the events loaded, failed to
// load, opening, closed and (rewarded only) user earned reward.
//
// Events never arrive from inside the call that caused them: they are queued and delivered on
// the main thread from the engine's frame (at its start, before input), so a handler may freely
// request, show or dispose of adverts. An object that is disposed of or dropped receives nothing
// more.
//
// Adverts are filled by the provider behind the SDK; the only provider is the test provider
// (kit/ads/TestAdProvider.h), which shows clearly labelled test adverts drawn as interface
// objects.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace Tarnwick::Ads {

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Sizes in density-independent units.
struct AdSize {
  int width = 320, height = 50;
  static AdSize Banner() { return {320, 50}; }
  static AdSize MediumRectangle() { return {300, 250}; }
};

// Targeting of a load; the default request asks for any advert.
struct AdRequest {
  std::vector<std::string> keywords;
  static AdRequest Default() { return {}; }
};

struct AdError {
  int code = 0;
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// Handlers keyed by their subscriber, so subscribing the same key again replaces nothing and
// can be preceded by Remove(key) to never subscribe twice.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;
  void Add(const void* key, Handler handler) { handlers_.emplace_back(key, std::move(handler)); }
  void Remove(const void* key) { std::erase_if(handlers_, [key](auto& h) { return h.first == key; }); }
  size_t Count() const { return handlers_.size(); }
  void Raise(Args... args) {
    auto copy = handlers_;  // a handler may subscribe or unsubscribe
    for (auto& h : copy) h.second(args...);
  }

 private:
  std::vector<std::pair<const void*, Handler>> handlers_;
};

// Adverts draw above every screen of the game at this canvas sort order; a screen that must stay
// above them (the consent panel) sorts higher.
inline constexpr int kAdvertSortOrder = 1000;

// Screen pixels per density-independent unit: a phone's short side is about 411 of them, so an
// advert takes the same share of every phone's width, turned either way.
float PixelsPerDp();
// The box a banner of `size` at `position` takes on the screen now, in pixels with the origin at
// the bottom-left corner. Layouts keep their controls out of it, as out of a notch.
engine::Rect ScreenArea(AdSize size, AdPosition position);
// The whole screen: where a full-screen advert shows.
engine::Rect FullScreenArea();

enum class AdFormat { Banner, Interstitial, Rewarded };
enum class AdState { Idle, Loading, Loaded, Failed, Showing, Closed, Disposed };

class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  explicit AdObject(AdFormat format, std::string unitId);
  virtual ~AdObject();
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdFormat Format() const { return format_; }
  const std::string& UnitId() const { return unitId_; }
  AdState State() const { return state_; }
  bool IsLoaded() const { return state_ == AdState::Loaded || state_ == AdState::Showing; }

  // Asks the provider for an advert; the answer comes later as loaded or failed to load.
  void LoadAd(const AdRequest& request);
  // Releases the advert and its screen; nothing more is delivered.
  void Destroy();

  AdEvent<> OnAdLoaded;
  AdEvent<const AdError&> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;

  // Provider side: the answers, each queued for the next frame.
  void DeliverLoaded();
  void DeliverFailed(AdError error);
  void DeliverOpening();
  void DeliverClosed();

 protected:
  void Post(std::function<void(AdObject&)> event);
  AdFormat format_;
  std::string unitId_;
  AdState state_ = AdState::Idle;
};

class BannerView final : public AdObject {
 public:
  BannerView(std::string unitId, AdSize size, AdPosition position);
  AdSize Size() const { return size_; }
  AdPosition Position() const { return position_; }
  // A loaded banner is on screen while shown; showing before it loads shows it once it does.
  void Show();
  void Hide();
  bool IsShown() const { return wantShown_ && IsLoaded(); }
  engine::Rect ScreenArea() const { return Ads::ScreenArea(size_, position_); }
  bool WantsShown() const { return wantShown_; }

 private:
  AdSize size_;
  AdPosition position_;
  bool wantShown_ = true;
};

class InterstitialAd final : public AdObject {
 public:
  explicit InterstitialAd(std::string unitId);
  // Opens the full-screen advert when loaded; false (and nothing happens) otherwise.
  bool Show();
};

class RewardedAd final : public AdObject {
 public:
  explicit RewardedAd(std::string unitId);
  bool Show();
  AdEvent<const Reward&> OnUserEarnedReward;
  void DeliverEarnedReward(Reward reward);
};

struct InitializationStatus {
  bool ready = false;
};

class MobileAds {
 public:
  // Starts the SDK; the completion callback arrives like every other event, on a later frame.
  static void Initialize(std::function<void(const InitializationStatus&)> onComplete);
  static bool Initialized();

  // The SDK's published test identifiers: they always fill with test adverts.
  static constexpr const char* kTestAppId = "tarnwick-test-app";
  static constexpr const char* kTestBannerId = "tarnwick-test-banner";
  static constexpr const char* kTestInterstitialId = "tarnwick-test-interstitial";
  static constexpr const char* kTestRewardedId = "tarnwick-test-rewarded";

  // Runs the events that are due; the engine's frame calls it through the SDK's system.
  static void DeliverPending();
  static size_t PendingEvents();
};

}  // namespace Tarnwick::Ads
