/*
 * Runs the advert life cycle between the game and the test provider. Loading and showing are
 * passed to the provider, whose answers come back through the Deliver methods: these change the
 * advert's state at once and queue the matching event. A system registered with the engine ticks
 * the provider each frame and then delivers the queue, so handlers run later than the state change
 * they report.
 */
#include "kit/ads/Advertising.h"

#include <algorithm>
#include <deque>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "kit/ads/TestAdProvider.h"

namespace Tarnwick::Ads {
namespace {

// Either `run` is set, for one advert, or `global`, which needs no target.
struct QueuedEvent {
  std::weak_ptr<AdObject> target;  // empty target: an SDK-wide event
  std::function<void(AdObject&)> run;
  std::function<void()> global;
};

struct SdkState {
  std::deque<QueuedEvent> queue;
  bool initialized = false;
};

// Never destroyed, like the provider's state: adverts may be released during static destruction.
SdkState& S() {
  static SdkState* s = new SdkState;
  return *s;
}

// Takes part in the engine's frame: answers due loads and delivers queued events on the main
// thread, before the frame's input.
class AdSystem final : public engine::EngineSystem {
 public:
  // The provider goes first, so events it queues during this tick are delivered in the same frame.
  void OnInputPhase() override {
    TestAdProvider::Tick();
    MobileAds::DeliverPending();
  }
  void OnReset() override {
    S() = SdkState{};
    TestAdProvider::Reset();
  }
};

// The static initializer runs once, so the system is added a single time however many adverts are
// made.
void EnsureSystem() {
  static AdSystem* system = [] {
    auto* s = new AdSystem;  // lives as long as the engine
    engine::Engine::Get().AddSystem(s);
    return s;
  }();
  (void)system;
}

}  // namespace

// Using the shorter side gives the same scale in both orientations: 1080 x 2340 gives 1080 / 411,
// about 2.63. A screen without size falls back to 1.
float PixelsPerDp() {
  constexpr float kPhoneShortSideDp = 411.f;
  const float shortSide = static_cast<float>(std::min(engine::Screen::Width(), engine::Screen::Height()));
  return shortSide > 0 ? shortSide / kPhoneShortSideDp : 1.f;
}

engine::Rect ScreenArea(AdSize size, AdPosition position) {
  const float scale = PixelsPerDp();
  const float w = static_cast<float>(size.width) * scale, h = static_cast<float>(size.height) * scale;
  const float sw = static_cast<float>(engine::Screen::Width()), sh = static_cast<float>(engine::Screen::Height());
  // Starts centred, and each case overrides only the axes it pins. On an 822 x 1600 screen the
  // scale is 2, so a 320 x 50 banner is 640 x 100 pixels; at Top, x stays 91 and y becomes 1500.
  float x = (sw - w) / 2, y = (sh - h) / 2;
  switch (position) {
    case AdPosition::Top: y = sh - h; break;
    case AdPosition::Bottom: y = 0; break;
    case AdPosition::TopLeft: x = 0, y = sh - h; break;
    case AdPosition::TopRight: x = sw - w, y = sh - h; break;
    case AdPosition::BottomLeft: x = 0, y = 0; break;
    case AdPosition::BottomRight: x = sw - w, y = 0; break;
    case AdPosition::Center: break;
  }
  return {x, y, w, h};
}

engine::Rect FullScreenArea() {
  return {0, 0, static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}

AdObject::AdObject(AdFormat format, std::string unitId) : format_(format), unitId_(std::move(unitId)) {
  EnsureSystem();
}

AdObject::~AdObject() {
  if (state_ != AdState::Disposed) TestAdProvider::Dispose(*this);
}

void AdObject::LoadAd(const AdRequest&) {
  // An advert on screen cannot be reloaded until it closes, and a disposed one never again.
  if (state_ == AdState::Disposed || state_ == AdState::Showing) return;
  state_ = AdState::Loading;
  // The advert must be owned by a shared_ptr, otherwise shared_from_this() throws.
  TestAdProvider::StartLoad(shared_from_this());
}

void AdObject::Destroy() {
  if (state_ == AdState::Disposed) return;
  // Called before the state changes, so the provider still sees what the advert was doing.
  TestAdProvider::Dispose(*this);
  state_ = AdState::Disposed;
}

void AdObject::Post(std::function<void(AdObject&)> event) {
  // The weak pointer keeps a queued event from prolonging the advert's life.
  S().queue.push_back({weak_from_this(), std::move(event), nullptr});
}

void AdObject::DeliverLoaded() {
  state_ = AdState::Loaded;
  Post([](AdObject& ad) { ad.OnAdLoaded.Raise(); });
}

void AdObject::DeliverFailed(AdError error) {
  state_ = AdState::Failed;
  Post([error = std::move(error)](AdObject& ad) { ad.OnAdFailedToLoad.Raise(error); });
}

void AdObject::DeliverOpening() {
  state_ = AdState::Showing;
  Post([](AdObject& ad) { ad.OnAdOpening.Raise(); });
}

void AdObject::DeliverClosed() {
  state_ = AdState::Closed;
  Post([](AdObject& ad) { ad.OnAdClosed.Raise(); });
}

BannerView::BannerView(std::string unitId, AdSize size, AdPosition position)
    : AdObject(AdFormat::Banner, std::move(unitId)), size_(size), position_(position) {}

// Only a change reaches the provider. A new banner already wants to be shown, so Show() does
// nothing until Hide() has been called.
void BannerView::Show() {
  if (wantShown_ || state_ == AdState::Disposed) return;
  wantShown_ = true;
  TestAdProvider::BannerVisibilityChanged(*this);
}

void BannerView::Hide() {
  if (!wantShown_ || state_ == AdState::Disposed) return;
  wantShown_ = false;
  TestAdProvider::BannerVisibilityChanged(*this);
}

InterstitialAd::InterstitialAd(std::string unitId) : AdObject(AdFormat::Interstitial, std::move(unitId)) {}

bool InterstitialAd::Show() {
  // One full-screen advert at a time. Once shown and closed the state is Closed, so another load
  // is needed before the next show.
  if (state_ != AdState::Loaded || TestAdProvider::FullScreenOpen()) return false;
  TestAdProvider::OpenFullScreen(shared_from_this());
  return true;
}

RewardedAd::RewardedAd(std::string unitId) : AdObject(AdFormat::Rewarded, std::move(unitId)) {}

bool RewardedAd::Show() {
  if (state_ != AdState::Loaded || TestAdProvider::FullScreenOpen()) return false;
  TestAdProvider::OpenFullScreen(shared_from_this());
  return true;
}

void RewardedAd::DeliverEarnedReward(Reward reward) {
  // The cast holds because the event is posted to this same object, which is a RewardedAd.
  Post([reward = std::move(reward)](AdObject& ad) { static_cast<RewardedAd&>(ad).OnUserEarnedReward.Raise(reward); });
}

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
  EnsureSystem();
  S().queue.push_back({{}, nullptr, [cb = std::move(onComplete)] {
                         // Set on delivery rather than on the call, and before the callback, which
                         // therefore sees Initialized() as true.
                         S().initialized = true;
                         if (cb) cb(InitializationStatus{true});
                       }});
}

bool MobileAds::Initialized() { return S().initialized; }

void MobileAds::DeliverPending() {
  // Only what was queued before this delivery runs now; what handlers queue waits a frame.
  size_t count = S().queue.size();
  // With three events queued and the first handler adding two, three run and two wait. The empty
  // test covers a handler that shortens the queue itself.
  for (size_t i = 0; i < count && !S().queue.empty(); ++i) {
    QueuedEvent e = std::move(S().queue.front());
    S().queue.pop_front();
    if (e.global) {
      e.global();
      continue;
    }
    // The lock keeps the advert alive while its handlers run, even if one drops the last other
    // reference. The state test skips adverts destroyed after the event was queued.
    std::shared_ptr<AdObject> target = e.target.lock();
    if (target && target->State() != AdState::Disposed) e.run(*target);
  }
}

size_t MobileAds::PendingEvents() { return S().queue.size(); }

}  // namespace Tarnwick::Ads
