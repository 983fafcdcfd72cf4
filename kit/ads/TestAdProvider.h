// The test provider behind the kit's advertising SDK. It answers loads after a latency in real
// seconds, with adverts (fill), with an error (fail) or never (none), and draws its adverts as
// interface objects of the engine, each clearly labelled "Test advert", so they show in the
// window and headless alike:
//   banners       a strip of the banner's size at its screen position;
//   interstitial  a full-screen page with a close button ("CloseTestAdvert");
//   rewarded      a full-screen video with a countdown; watched to the end it earns the reward,
//                 and its close button ("CloseTestAdvert") may end it early, without a reward.
// The game chooses the answers at launch: option "ads" (fill, fail, none) and option
// "adLatency" (seconds). A device without network reachability fails every load.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "kit/ads/Advertising.h"

namespace engine {
class SceneObject;
}

namespace Tarnwick::Ads {

enum class FillMode { Fill, Fail, None };

struct ProviderSettings {
  FillMode mode = FillMode::Fill;
  float latencySeconds = 0.5f;   // from a load to its answer, in real seconds
  float videoSeconds = 5.f;      // length of a rewarded video
  double rewardAmount = 1;
  std::string rewardType = "Reward";
};

class TestAdProvider {
 public:
  static void Configure(const ProviderSettings& settings);
  static const ProviderSettings& Settings();
  // Reads the launch options "ads" and "adLatency"; unknown or missing values keep the defaults
  // (a bad latency is logged).
  static void ConfigureFromOptions();
  static bool ParseMode(const std::string& text, FillMode& mode);
  static const char* ModeName(FillMode mode);

  // The open full-screen advert, if any, and its remaining video time.
  static bool FullScreenOpen();
  static float VideoSecondsLeft();
  // The format of the open full-screen advert; nothing when none is open.
  static std::optional<AdFormat> FullScreenFormat();
  // Which advert an element on the screen belongs to ("banner", "rectangle", "interstitial",
  // "rewarded video"), or null when it is none of the adverts' own.
  static const char* AdvertOf(const engine::SceneObject* element);
  // Closes the open full-screen advert as its close button does.
  static void CloseFullScreen();

  // SDK side.
  static void StartLoad(const std::shared_ptr<AdObject>& ad);
  static void BannerVisibilityChanged(BannerView& banner);
  static void OpenFullScreen(const std::shared_ptr<AdObject>& ad);
  static void Dispose(AdObject& ad);
  // Answers the loads that are due and runs the video clock; called from the engine's frame.
  static void Tick();
  static void Reset();
};

}  // namespace Tarnwick::Ads
