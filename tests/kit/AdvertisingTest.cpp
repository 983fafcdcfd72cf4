/*
 * Checks the advert classes against the test provider, which answers with a set fill mode after a
 * set latency. A test subscribes counters with Watch, calls LoadAd or Show, and then advances the
 * engine, because loading, opening and closing are reported from later frames and not from inside
 * the call. The fixture resets the engine first and configures the provider after it; tests that
 * loop over cases repeat both steps so that one case does not leak into the next.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "kit/ads/Advertising.h"
#include "kit/ads/TestAdProvider.h"

using namespace Tarnwick::Ads;

namespace {

// Tallies of the events one or more adverts raised, with the text of the last load error. Watch
// leaves rewards alone, since it also serves banners and interstitials; rewarded tests subscribe
// to that event themselves.
struct Seen {
  int loaded = 0, failed = 0, opening = 0, closed = 0, rewards = 0;
  std::string error;
};

template <class Ad>
void Watch(Ad& ad, Seen& seen) {
  // The address of seen is the subscription key and the handlers hold it by reference, so it must
  // stay alive for as long as the engine can still deliver events to the advert.
  ad.OnAdLoaded.Add(&seen, [&seen] { ++seen.loaded; });
  ad.OnAdFailedToLoad.Add(&seen, [&seen](const AdError& e) {
    ++seen.failed;
    seen.error = e.message;
  });
  ad.OnAdOpening.Add(&seen, [&seen] { ++seen.opening; });
  ad.OnAdClosed.Add(&seen, [&seen] { ++seen.closed; });
}

class Advertising : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    Configure(FillMode::Fill, 0.2f);
  }
  static void Configure(FillMode mode, float latency) {
    ProviderSettings s;
    s.mode = mode;
    s.latencySeconds = latency;
    s.videoSeconds = 1.f;
    TestAdProvider::Configure(s);
  }
  static void Run(float seconds) { engine::Engine::Get().RunSeconds(seconds); }
  // True when the object is active, parents included, and its child "Label" reads exactly "Test
  // advert". A missing object, child or text component gives false, so a test fails here instead
  // of dereferencing null.
  static bool Labelled(const char* objectName) {
    engine::SceneObject* o = engine::SceneObject::Find(objectName);
    if (!o || !o->ActiveInHierarchy()) return false;
    engine::Transform* label = o->GetTransform().Find("Label");
    auto* text = label ? label->Object().GetComponent<engine::ui::Text>() : nullptr;
    return text && text->GetText() == "Test advert";
  }
};

TEST_F(Advertising, AnswersArriveOnALaterFrameAfterTheLatencyNeverInsideTheCall) {
  auto ad = std::make_shared<InterstitialAd>("unit");
  Seen seen;
  Watch(*ad, seen);
  ad->LoadAd(AdRequest::Default());
  EXPECT_EQ(seen.loaded, 0);
  Run(0.1f);
  EXPECT_EQ(seen.loaded, 0) << "answered before the latency";
  // Brings the total to 0.3 s, past the 0.2 s latency; the check before it stood at 0.1 s.
  Run(0.2f);
  EXPECT_EQ(seen.loaded, 1);
  EXPECT_TRUE(ad->IsLoaded());

  // Opening is reported on the next frame too, not from inside Show.
  ASSERT_TRUE(ad->Show());
  EXPECT_EQ(seen.opening, 0);
  engine::Engine::Get().Frame();
  EXPECT_EQ(seen.opening, 1);
  EXPECT_TRUE(Labelled("TestAdvertInterstitial"));
  EXPECT_TRUE(engine::ui::PressButton("CloseTestAdvert"));
  // Pressing the button only requests the close; the event and the removal of the advert's object
  // come with the next frame.
  EXPECT_EQ(seen.closed, 0);
  engine::Engine::Get().Frame();
  EXPECT_EQ(seen.closed, 1);
  EXPECT_EQ(engine::SceneObject::Find("TestAdvertInterstitial"), nullptr);
  EXPECT_FALSE(ad->Show()) << "an interstitial is used once";
}

TEST_F(Advertising, FillModesAndNetwork) {
  struct Case {
    FillMode mode;
    bool online;
    int loaded, failed;
    const char* error;
  } cases[] = {
      {FillMode::Fill, true, 1, 0, ""},
      {FillMode::Fail, true, 0, 1, "No fill"},
      {FillMode::None, true, 0, 0, ""},
      {FillMode::Fill, false, 0, 1, "Network error"},
  };
  // None stands for a provider that stays silent, so neither counter moves. Being offline
  // overrides Fill and gives its own error text. Show must succeed exactly in the case that
  // loaded.
  for (const Case& c : cases) {
    engine::Engine::Reset();
    Configure(c.mode, 0.f);
    engine::Application::SetReachability(c.online ? engine::NetworkReachability::ViaLocalAreaNetwork
                                                  : engine::NetworkReachability::NotReachable);
    auto ad = std::make_shared<RewardedAd>("unit");
    Seen seen;
    Watch(*ad, seen);
    ad->LoadAd(AdRequest::Default());
    Run(0.5f);
    SCOPED_TRACE(TestAdProvider::ModeName(c.mode));
    EXPECT_EQ(seen.loaded, c.loaded);
    EXPECT_EQ(seen.failed, c.failed);
    EXPECT_EQ(seen.error, c.error);
    EXPECT_EQ(ad->Show(), c.loaded == 1);
  }
}

TEST_F(Advertising, RewardedVideoEarnsOnlyWhenWatchedToTheEnd) {
  for (bool watchToEnd : {true, false}) {
    engine::Engine::Reset();
    Configure(FillMode::Fill, 0.f);
    auto ad = std::make_shared<RewardedAd>("unit");
    Seen seen;
    Watch(*ad, seen);
    // Adds up the amount and not the number of calls, so the later check for 1 also pins the size
    // of the reward.
    ad->OnUserEarnedReward.Add(&seen, [&seen](const Reward& r) { seen.rewards += static_cast<int>(r.amount); });
    ad->LoadAd(AdRequest::Default());
    Run(0.1f);
    ASSERT_TRUE(ad->Show());
    // Half of the 1 s video. The optional 0.6 s below takes it to 1.1 s, past the end; without it
    // the advert is closed with about half a second left and earns nothing.
    Run(0.5f);
    EXPECT_TRUE(Labelled("TestAdvertRewarded"));
    EXPECT_GT(TestAdProvider::VideoSecondsLeft(), 0.f);
    EXPECT_EQ(seen.rewards, 0);
    if (watchToEnd) Run(0.6f);
    TestAdProvider::CloseFullScreen();
    Run(0.1f);
    EXPECT_EQ(seen.rewards, watchToEnd ? 1 : 0);
    EXPECT_EQ(seen.closed, 1);
  }
}

TEST_F(Advertising, TheVideoRunsOnRealTimeWhileTheGameIsPaused) {
  auto ad = std::make_shared<RewardedAd>("unit");
  int rewards = 0;
  ad->OnUserEarnedReward.Add(&rewards, [&rewards](const Reward&) { ++rewards; });
  ad->LoadAd(AdRequest::Default());
  // Set before the load is answered, so the 0.2 s latency has to pass on real time as well, or
  // Show would fail below.
  engine::Time::SetScale(0);
  Run(0.3f);
  ASSERT_TRUE(ad->Show());
  Run(1.2f);
  EXPECT_EQ(rewards, 1);
}

TEST_F(Advertising, ADisposedOrDroppedAdvertHearsNothingMore) {
  Seen seen;
  auto disposed = std::make_shared<BannerView>("unit", AdSize::Banner(), AdPosition::Top);
  Watch(*disposed, seen);
  disposed->LoadAd(AdRequest::Default());
  disposed->Destroy();
  {
    // The only owner goes out of scope while the load is still pending, so the answer due after
    // 0.2 s must find nobody to call. The banner above covers the same moment with an explicit
    // Destroy.
    auto dropped = std::make_shared<InterstitialAd>("unit");
    Watch(*dropped, seen);
    dropped->LoadAd(AdRequest::Default());
  }
  Run(0.5f);
  EXPECT_EQ(seen.loaded + seen.failed, 0);
}

TEST_F(Advertising, BannersShowAtTheirSizeAndPositionOnlyOnceLoadedAndWhileShown) {
  auto rect = std::make_shared<BannerView>("unit", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  rect->LoadAd(AdRequest::Default());
  // Hidden before the load is answered: the banner must still become loaded, yet create no object
  // until Show is called.
  rect->Hide();
  Run(0.3f);
  ASSERT_TRUE(rect->IsLoaded());
  EXPECT_FALSE(rect->IsShown());
  EXPECT_EQ(engine::SceneObject::Find("TestAdvertRectangle"), nullptr);
  rect->Show();
  ASSERT_TRUE(Labelled("TestAdvertRectangle"));
  engine::SceneObject* screen = engine::SceneObject::Find("TestAdvertRectangle");
  auto* rt = engine::ui::RectOf(*screen);
  EXPECT_EQ(rt->SizeDelta().x, 300);
  EXPECT_EQ(rt->SizeDelta().y, 250);
  // Both anchors at 0 are the bottom left corner of the parent.
  EXPECT_EQ(rt->AnchorMin().x, 0);
  EXPECT_EQ(rt->AnchorMin().y, 0);
  rect->Hide();
  // Hide switches the object off but keeps it, so the screen pointer is still valid here. After
  // Destroy it must not be used again.
  EXPECT_FALSE(screen->ActiveSelf());
  rect->Destroy();
  engine::Engine::Get().Frame();
  EXPECT_EQ(engine::Engine::Get().ObjectCount(), 1u) << "only the advert canvas is left";
}

TEST_F(Advertising, SubscribingUnderTheSameKeyAfterRemovingItKeepsOneHandler) {
  InterstitialAd ad("unit");
  int key = 0;
  // The first round removes a key that was not added yet, which must do nothing. Without the
  // removal, three rounds could leave three handlers.
  for (int i = 0; i < 3; ++i) {
    ad.OnAdLoaded.Remove(&key);
    ad.OnAdLoaded.Add(&key, [] {});
  }
  EXPECT_EQ(ad.OnAdLoaded.Count(), 1u);
}

TEST_F(Advertising, LaunchOptionsChooseTheAnswers) {
  engine::Application::SetOption("ads", "fail");
  engine::Application::SetOption("adLatency", "1.5");
  TestAdProvider::ConfigureFromOptions();
  EXPECT_EQ(TestAdProvider::Settings().mode, FillMode::Fail);
  EXPECT_FLOAT_EQ(TestAdProvider::Settings().latencySeconds, 1.5f);
  // A negative number, a word, a huge value and a NaN each fall back to 0.5 s and do not keep the
  // 1.5 s set before.
  for (const char* bad : {"-1", "soon", "1e9", "nan"}) {
    engine::Application::SetOption("adLatency", bad);
    TestAdProvider::ConfigureFromOptions();
    EXPECT_FLOAT_EQ(TestAdProvider::Settings().latencySeconds, 0.5f) << bad;
  }
  engine::Application::SetOption("ads", "");
  engine::Application::SetOption("adLatency", "");
}

}  // namespace
