#include "src/shell/loadlevel.h"

#include "engine/Application.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "src/ads/adsManager.h"
#include "src/shell/ShellConfig.h"

void loadlevel::OnStart() {
  if (auto* ads = adsManager::Instance.Get()) {
    ads->RequestBannerAd();
    ads->RequestRectBannerAd();
    ads->RequestInterstitialAd();
    ads->RequestRewardedVideoAd();
  }
  if (engine::Prefs::HasKey(kConsentKey)) {
    StartRoutine(load());
    return;
  }
  StartRoutine(OpenPrivicyPanel());
  // Stored before the player answers: closing the app on the panel counts as answered.
  engine::Prefs::SetInt(kConsentKey, 1);
}

engine::Routine loadlevel::OpenPrivicyPanel() {
  co_await engine::WaitRealSeconds(CallingTime);
  engine::Time::SetScale(0);
  if (PrivacyPannel) PrivacyPannel->SetActive(true);
  // The panel covers the game and the adverts: they load on and show once it closes.
  if (auto* ads = adsManager::Instance.Get()) ads->HoldBanners(true);
}

void loadlevel::PrivicyAccept() {
  if (PrivacyPannel) PrivacyPannel->SetActive(false);
  if (auto* ads = adsManager::Instance.Get()) ads->HoldBanners(false);
  engine::Time::SetScale(1);
  StartRoutine(load());
}

void loadlevel::OPenPrivicyLink() {
  const std::string& url = ShellConfig::Get().privacyUrl;
  if (!url.empty()) engine::Application::OpenURL(url);
}

engine::Routine loadlevel::load() {
  co_await engine::WaitSeconds(kLoadingPause);
  if (auto* ads = adsManager::Instance.Get()) ads->DestroyRectBannerAd();
  engine::Scenes::Load("mainmenu");
}
