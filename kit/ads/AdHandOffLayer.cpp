/*
 * Polls request keys in the preference store and answers them with adverts it keeps loaded.
 * Creation loads one interstitial and one rewarded video; closing either loads its successor, and
 * a failed load sets a retry time that OnUpdate watches. Requests are served from OnUpdate, while
 * a reward's result is written only when its video closes.
 */
#include "kit/ads/AdHandOffLayer.h"

#include "engine/Application.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace Tarnwick::Ads {
namespace {
engine::Ref<AdHandOffLayer>& Layer() {
  static engine::Ref<AdHandOffLayer> layer;
  return layer;
}
}  // namespace

AdHandOffLayer* AdHandOffLayer::Running() { return Layer().Get(); }

AdHandOffLayer* AdHandOffLayer::Install(const std::string& interstitialUnit, const std::string& rewardedUnit) {
  if (AdHandOffLayer* layer = Running()) return layer;
  engine::SceneObject* o = engine::SceneObject::Create("AdHandOffLayer");
  engine::SceneObject::KeepAcrossLoads(o);
  o->SetActive(false);  // fields first, then the creation step
  auto* layer = o->AddComponent<AdHandOffLayer>();
  layer->interstitialUnit = interstitialUnit;
  layer->rewardedUnit = rewardedUnit;
  // Creation runs here and loads both adverts, so the unit ids must be set by now.
  o->SetActive(true);
  Layer() = engine::Ref<AdHandOffLayer>(layer);
  return layer;
}

void AdHandOffLayer::OnCreate() {
  engine::Prefs::SetInt(kAdServingStart, 1);
  LoadInterstitial();
  LoadRewarded();
}

void AdHandOffLayer::OnDestroy() {
  // The advert handlers capture this layer. A destroyed advert delivers nothing more, so events
  // still queued cannot call into it.
  if (interstitial_) interstitial_->Destroy();
  if (rewarded_) rewarded_->Destroy();
}

void AdHandOffLayer::LoadInterstitial() {
  if (interstitial_) interstitial_->Destroy();
  interstitial_ = std::make_shared<InterstitialAd>(interstitialUnit);
  interstitial_->OnAdFailedToLoad.Add(this, [this](const AdError&) {
    // A failure at 42 s sets the retry for 52 s; -1 means no retry is pending.
    retryInterstitialAt_ = engine::Time::RealNow() + kRetrySeconds;
  });
  // This replaces the advert whose event is being raised. Delivery holds its own reference to that
  // advert until the handlers return.
  interstitial_->OnAdClosed.Add(this, [this] { LoadInterstitial(); });
  retryInterstitialAt_ = -1;
  interstitial_->LoadAd(AdRequest::Default());
}

void AdHandOffLayer::LoadRewarded() {
  if (rewarded_) rewarded_->Destroy();
  rewarded_ = std::make_shared<RewardedAd>(rewardedUnit);
  earned_ = false;
  rewarded_->OnAdFailedToLoad.Add(this, [this](const AdError&) {
    retryRewardedAt_ = engine::Time::RealNow() + kRetrySeconds;
  });
  rewarded_->OnUserEarnedReward.Add(this, [this](const Reward&) { earned_ = true; });
  rewarded_->OnAdClosed.Add(this, [this] {
    // Closed early the video earns nothing and the puzzle hears nothing.
    if (earned_) engine::Prefs::SetInt(kRewardWacthed, kEarned);
    LoadRewarded();
  });
  retryRewardedAt_ = -1;
  rewarded_->LoadAd(AdRequest::Default());
}

void AdHandOffLayer::ServeInterstitial() {
  // Cleared before trying, so each request gets one attempt and is not kept for an advert that
  // loads later.
  engine::Prefs::SetInt(kLvlCompleteAdCallDB, 0);
  if (interstitial_ && interstitial_->Show()) ++interstitialsShown;
}

void AdHandOffLayer::ServeReward() {
  engine::Prefs::SetInt(kRewardAdCallDB, 0);
  // Checked first, so being offline is reported even if a video is already loaded.
  if (engine::Application::Reachability() == engine::NetworkReachability::NotReachable) {
    engine::Prefs::SetInt(kRewardWacthed, kNoNetwork);
  } else if (!rewarded_ || !rewarded_->Show()) {
    engine::Prefs::SetInt(kRewardWacthed, kNotAvailable);
  } else {
    // No result yet: the close handler writes it, and only if the reward was earned.
    ++videosShown;
  }
}

void AdHandOffLayer::OnUpdate() {
  float now = engine::Time::RealNow();
  if (retryInterstitialAt_ >= 0 && now >= retryInterstitialAt_) LoadInterstitial();
  if (retryRewardedAt_ >= 0 && now >= retryRewardedAt_) LoadRewarded();
  // An unset hold function counts as not holding. While held, the key stays 1 and is tested again
  // next frame.
  if (engine::Prefs::GetInt(kLvlCompleteAdCallDB) == 1 && !(holdInterstitial && holdInterstitial())) ServeInterstitial();
  if (engine::Prefs::GetInt(kRewardAdCallDB) == 1) ServeReward();
}

}  // namespace Tarnwick::Ads
