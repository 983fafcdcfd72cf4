// The advert layer that serves the parking-lot puzzle from outside the game's own code. The
// puzzle never calls an advert manager: it writes request keys into the device preference store
// and reads the result key. This layer, a component kept across scene loads, polls them every
// frame:
//   "LvlCompleteAdCallDB" 1  an interstitial is wanted: once the game lets one open (see
//                            `holdInterstitial`), the key goes back to 0 and a loaded
//                            interstitial is shown (none loaded: nothing is shown);
//   "RewardAdCallDB" 1       a rewarded video is wanted: the key goes back to 0 and the outcome
//                            is written to "RewardWacthed": 1 once the video was watched to the
//                            end and closed, 2 when no video is ready, 3 without a network;
//   "AdServingStart"         written 1 when the layer starts: interstitials on leaving the
//                            puzzle are wanted.
// It keeps one interstitial and one rewarded video of its own loaded, loading the next after
// each is used and trying again 10 seconds after a failed load.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "kit/ads/Advertising.h"

namespace Tarnwick::Ads {

class AdHandOffLayer final : public engine::Component {
 public:
  static constexpr const char* kLvlCompleteAdCallDB = "LvlCompleteAdCallDB";
  static constexpr const char* kRewardAdCallDB = "RewardAdCallDB";
  static constexpr const char* kRewardWacthed = "RewardWacthed";
  static constexpr const char* kAdServingStart = "AdServingStart";
  static constexpr int kEarned = 1, kNotAvailable = 2, kNoNetwork = 3;
  static constexpr float kRetrySeconds = 10.f;

  const char* TypeName() const override { return "AdHandOffLayer"; }

  // Starts the layer once per run on an object kept across scene loads; later calls return the
  // running layer.
  static AdHandOffLayer* Install(const std::string& interstitialUnit, const std::string& rewardedUnit);
  // The running layer, or null.
  static AdHandOffLayer* Running();

  std::string interstitialUnit, rewardedUnit;
  // While it answers true the game is playing something out that an interstitial must not cover
  // (a win, a moving car): a requested interstitial waits, its key left at 1.
  std::function<bool()> holdInterstitial;

  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

  // What the layer has done, for tests and the state dump.
  int interstitialsShown = 0, videosShown = 0;

 private:
  void LoadInterstitial();
  void LoadRewarded();
  void ServeInterstitial();
  void ServeReward();

  std::shared_ptr<InterstitialAd> interstitial_;
  std::shared_ptr<RewardedAd> rewarded_;
  bool earned_ = false;
  float retryInterstitialAt_ = -1, retryRewardedAt_ = -1;
};

}  // namespace Tarnwick::Ads
