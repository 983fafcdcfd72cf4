/*
 * Opens each level button whose predecessor is stored as won, and turns a click into a timed walk
 * to the driving scene: loading panel and banner, then an interstitial, then the scene load. The
 * chosen level travels in the static levelno, which outlives this scene.
 */
#include "src/shell/MissionSelection_CS.h"

#include "engine/Prefs.h"
#include "engine/Reset.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/ui/Controls.h"
#include "src/ads/adsManager.h"
#include "src/driving/DrivingLevels.h"

namespace {
const engine::ResetHook kResetHook{&MissionSelection_CS::ResetStatics};
}  // namespace


void MissionSelection_CS::OnStart() {
  if (!engine::Prefs::HasKey("LatestLevelPlayed")) engine::Prefs::SetInt("LatestLevelPlayed", 0);
  if (loading) loading->SetActive(false);
  engine::Time::SetScale(1);
  // Only ever unlocks: the scene authors level 0 open and every other level locked.
  int count = static_cast<int>(levelbuttons.size());
  // With 3 buttons i runs over 0 and 1: a win on the last level has no button to open, and an
  // empty list skips the loop.
  for (int i = 0; i + 1 < count; ++i) {
    if (engine::Prefs::GetInt(LevelKey(i)) != 1) continue;
    engine::SceneObject* next = levelbuttons[i + 1].Get();
    if (!next) continue;
    if (auto* button = next->GetComponent<engine::ui::Button>()) button->SetDimmed(false);
    const auto& children = next->GetTransform().Children();
    if (children.size() > 1) children[1]->Object().SetActive(false);
  }
}

void MissionSelection_CS::level_selection(int level) {
  // The routine does not read levelno, and the scene loads only after both waits.
  StartRoutine(waitforinterstitial());
  levelno = level;
}

engine::Routine MissionSelection_CS::waitforinterstitial() {
  if (loading) loading->SetActive(true);
  if (auto* ads = adsManager::Instance.Get()) ads->ShowRectBannerAd();
  co_await engine::WaitSeconds(1.5f);
  if (auto* ads = adsManager::Instance.Get()) ads->ShowInterstitialAd();
  co_await engine::WaitSeconds(1.f);
  engine::Scenes::Load("gameplay");
}
