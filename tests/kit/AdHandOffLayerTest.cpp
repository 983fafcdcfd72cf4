/*
 * Exercises the ad hand-off layer through integer preferences: a test sets a request key to 1,
 * runs the engine, and expects the key back at 0 with an advert shown or an outcome code written.
 * Start resets the engine and configures the test provider before it installs the layer, so the
 * first loads already meet the chosen fill mode. The tests then advance simulated time with Run,
 * which is where requests get picked up and answered.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "kit/ads/AdHandOffLayer.h"
#include "kit/ads/TestAdProvider.h"

using namespace Tarnwick::Ads;
using engine::Prefs;

namespace {

class AdHandOff : public ::testing::Test {
 protected:
  void SetUp() override { Start(FillMode::Fill); }
  void Start(FillMode mode) {
    engine::Engine::Reset();
    ProviderSettings s;
    s.mode = mode;
    s.latencySeconds = 0.1f;
    s.videoSeconds = 1.f;
    TestAdProvider::Configure(s);
    layer = AdHandOffLayer::Install("interstitial", "rewarded");
    // Three times the 0.1 s latency, so the first loads have been answered before a test makes its
    // request.
    Run(0.3f);
  }
  static void Run(float s) { engine::Engine::Get().RunSeconds(s); }
  static bool Shown(const char* name) {
    auto* o = engine::SceneObject::Find(name);
    return o && o->ActiveInHierarchy();
  }
  AdHandOffLayer* layer = nullptr;
};

TEST_F(AdHandOff, ALevelEndRequestShowsAnInterstitialAndIsReset) {
  EXPECT_EQ(Prefs::GetInt("AdServingStart"), 1);
  Prefs::SetInt("LvlCompleteAdCallDB", 1);
  Run(0.05f);
  EXPECT_EQ(Prefs::GetInt("LvlCompleteAdCallDB"), 0);
  EXPECT_TRUE(Shown("TestAdvertInterstitial"));
  TestAdProvider::CloseFullScreen();
  Run(0.3f);
  Prefs::SetInt("LvlCompleteAdCallDB", 1);
  Run(0.05f);
  EXPECT_EQ(layer->interstitialsShown, 2) << "the next one was loaded after the first closed";
}

TEST_F(AdHandOff, ARewardRequestReportsItsOutcome) {
  struct Case {
    FillMode mode;
    bool online;
    bool watchToEnd;
    int result;
  } cases[] = {
      {FillMode::Fill, true, true, 1},
      {FillMode::Fill, true, false, 0},  // closed early: nothing earned, nothing written
      {FillMode::Fail, true, true, 2},
      {FillMode::None, true, true, 2},
      {FillMode::Fill, false, true, 3},
  };
  for (const Case& c : cases) {
    Start(c.mode);
    // The network goes away after Start has had time to load an advert, so the offline case
    // expects 3 even under Fill.
    engine::Application::SetReachability(c.online ? engine::NetworkReachability::ViaCarrierDataNetwork
                                                  : engine::NetworkReachability::NotReachable);
    Prefs::SetInt("RewardAdCallDB", 1);
    // The video lasts 1 s: 1.2 s outlasts it, while 0.3 s leaves most of it unplayed when the
    // advert is closed.
    Run(c.watchToEnd ? 1.2f : 0.3f);
    TestAdProvider::CloseFullScreen();
    Run(0.1f);
    SCOPED_TRACE(static_cast<int>(&c - cases));
    EXPECT_EQ(Prefs::GetInt("RewardAdCallDB"), 0);
    EXPECT_EQ(Prefs::GetInt("RewardWacthed"), c.result);
  }
}

TEST_F(AdHandOff, OneLayerPerRunAndItOutlivesSceneLoads) {
  engine::Scenes::Register("Empty", [](engine::Scene&) {});
  EXPECT_EQ(AdHandOffLayer::Install("a", "b"), layer);
  engine::Scenes::LoadNow("Empty");
  Run(0.1f);
  Prefs::SetInt("LvlCompleteAdCallDB", 1);
  Run(0.05f);
  EXPECT_EQ(layer->interstitialsShown, 1);
}

TEST_F(AdHandOff, AFailedLoadIsTriedAgainLater) {
  Start(FillMode::Fail);
  ProviderSettings s = TestAdProvider::Settings();
  s.mode = FillMode::Fill;
  TestAdProvider::Configure(s);
  // The extra half second covers the 0.1 s latency of the repeated load.
  Run(AdHandOffLayer::kRetrySeconds + 0.5f);
  Prefs::SetInt("RewardAdCallDB", 1);
  Run(1.2f);
  TestAdProvider::CloseFullScreen();
  Run(0.1f);
  EXPECT_EQ(Prefs::GetInt("RewardWacthed"), 1);
}

}  // namespace
