/*
 * Runs an ads manager against the test advert provider on simulated time and checks what shows on
 * screen, the request counters, the saved values and the reported events. A test usually makes the
 * manager, requests adverts, runs the clock past the provider's latency and only then looks,
 * because no request is answered at once. Memory size and fill mode are set before the manager is
 * made. The unlock flag and the once-per-run report outlive a single manager, so the tests rely on
 * the engine reset in the fixture to start clean.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "kit/ads/TestAdProvider.h"
#include "src/ads/AnalyticsController.h"
#include "src/ads/adsManager.h"
#include "src/shell/MainMenu.h"

using namespace Tarnwick::Ads;

namespace {

// Gives a test a freshly reset engine with 2048 MB, which is above both memory limits tested
// below, and a provider that fills every request.
class AdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Application::SetSystemMemoryMB(2048);
    Provider(FillMode::Fill);
  }
  // The times fit together: 0.1 s of latency is well past after Run(0.3f), while the 1 s video is
  // still playing then and has ended after 1.2 s.
  static void Provider(FillMode mode) {
    ProviderSettings s;
    s.mode = mode;
    s.latencySeconds = 0.1f;
    s.videoSeconds = 1.f;
    TestAdProvider::Configure(s);
  }
  static adsManager* MakeManager() {
    auto* o = engine::SceneObject::Create("AdsManager");
    auto* ads = o->AddComponent<adsManager>();
    // One frame lets the new component start up before the test calls it. A second manager made
    // this way may already be going away, so its pointer should not be used.
    engine::Engine::Get().Frame();
    return ads;
  }
  static void RequestAll(adsManager* ads) {
    ads->RequestBannerAd();
    ads->RequestRectBannerAd();
    ads->RequestInterstitialAd();
    ads->RequestRewardedVideoAd();
  }
  static void Run(float s) { engine::Engine::Get().RunSeconds(s); }
  // A missing object and an inactive one both count as not on screen, so false does not tell
  // whether an advert was hidden or disposed of.
  static bool OnScreen(const char* name) {
    auto* o = engine::SceneObject::Find(name);
    return o && o->ActiveInHierarchy();
  }
  // Watches a rewarded video to its end and closes it.
  static void WatchVideo(adsManager* ads, bool toTheEnd) {
    ads->ShowRewardedVideoAd();
    Run(toTheEnd ? 1.2f : 0.3f);
    TestAdProvider::CloseFullScreen();
    // Closing requests the next video; 0.3 s leaves time for its 0.1 s latency, so the next call
    // can show it.
    Run(0.3f);
  }
};

TEST_F(AdsManagerTest, MemoryGateAt1024MB) {
  for (int mb : {512, 1024, 1025}) {
    engine::Engine::Reset();
    engine::Application::SetSystemMemoryMB(mb);
    Provider(FillMode::Fill);
    adsManager* ads = MakeManager();
    RequestAll(ads);
    Run(0.5f);
    ads->ShowInterstitialAd();
    ads->ShowRewardedVideoAd();
    Run(0.1f);
    // The limit itself does not qualify: 1024 gives false and 1025 gives true.
    bool qualifies = mb > 1024;
    SCOPED_TRACE(mb);
    EXPECT_EQ(OnScreen("TestAdvertBanner"), qualifies);
    EXPECT_EQ(OnScreen("TestAdvertRectangle"), qualifies);
    EXPECT_EQ(OnScreen("TestAdvertInterstitial"), qualifies);
    EXPECT_EQ(ads->rewarded.requested, 1) << "rewarded requests are made on every device";
    // This is read after the video was asked to show, so showing it must not clear the loaded flag
    // at once.
    EXPECT_EQ(ads->isRewardedVideoAdLoaded, qualifies);
  }
}

TEST_F(AdsManagerTest, HeldBannersLoadOnAndShowOnReleaseUnlessHiddenMeanwhile) {
  struct Case {
    const char* name;
    bool hideRectangleWhileHeld;
  } cases[] = {{"both show on release", false}, {"a rectangle hidden while held stays hidden", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Engine::Reset();
    engine::Application::SetSystemMemoryMB(2048);
    Provider(FillMode::Fill);
    adsManager* ads = MakeManager();
    RequestAll(ads);
    // The hold must begin before the clock runs, otherwise the adverts would load and show before
    // being held.
    ads->HoldBanners(true);
    Run(0.5f);  // both load while held
    EXPECT_TRUE(ads->isBannerAdLoaded);
    EXPECT_TRUE(ads->isRectBannerAdLoaded);
    EXPECT_FALSE(OnScreen("TestAdvertBanner"));
    EXPECT_FALSE(OnScreen("TestAdvertRectangle"));
    // The rectangle has loaded by now, so this hide counts on release. A hide made before loading
    // is overridden when the load arrives, as the next test shows.
    if (c.hideRectangleWhileHeld) ads->DestroyRectBannerAd();
    ads->HoldBanners(false);
    Run(0.1f);
    EXPECT_TRUE(OnScreen("TestAdvertBanner"));
    EXPECT_EQ(OnScreen("TestAdvertRectangle"), !c.hideRectangleWhileHeld);
    // Holding again takes down what shows, and releasing brings back only that.
    ads->HoldBanners(true);
    Run(0.1f);
    EXPECT_FALSE(OnScreen("TestAdvertBanner"));
    EXPECT_FALSE(OnScreen("TestAdvertRectangle"));
    ads->HoldBanners(false);
    Run(0.1f);
    EXPECT_TRUE(OnScreen("TestAdvertBanner"));
    EXPECT_EQ(OnScreen("TestAdvertRectangle"), !c.hideRectangleWhileHeld);
  }
}

TEST_F(AdsManagerTest, TheRectangleShowsTheMomentItLoadsEvenAfterBeingHiddenOnce) {
  adsManager* ads = MakeManager();
  ads->RequestRectBannerAd();
  ads->DestroyRectBannerAd();  // the menu hides it before it has loaded
  ads->ShowRectBannerAd();     // and cannot show what is not loaded
  EXPECT_FALSE(OnScreen("TestAdvertRectangle"));
  Run(0.3f);
  EXPECT_TRUE(ads->isRectBannerAdLoaded);
  EXPECT_TRUE(OnScreen("TestAdvertRectangle"));
  ads->DestroyRectBannerAd();
  EXPECT_FALSE(OnScreen("TestAdvertRectangle"));
  ads->ShowRectBannerAd();
  EXPECT_TRUE(OnScreen("TestAdvertRectangle")) << "hiding keeps it loaded";
  // Despite their names, DestroyRectBannerAd only takes the rectangle off the screen, and a later
  // show brings it back, while HideRectBannerAd disposes of it, so a later show does nothing.
  ads->HideRectBannerAd();
  EXPECT_FALSE(ads->isRectBannerAdVisible);
  ads->ShowRectBannerAd();
  EXPECT_FALSE(OnScreen("TestAdvertRectangle")) << "disposed of";
}

TEST_F(AdsManagerTest, ClosingAnInterstitialRequestsTheNextAndReportsTheEvents) {
  adsManager* ads = MakeManager();
  ads->RequestInterstitialAd();
  ads->ShowInterstitialAd();  // not loaded yet: nothing
  EXPECT_TRUE(ads->reportedEvents.empty());
  Run(0.3f);
  ads->ShowInterstitialAd();
  Run(0.1f);
  TestAdProvider::CloseFullScreen();
  Run(0.3f);
  // Both events come from showing the advert, not from a click: the dump test below finds the two
  // of them before anything is closed.
  EXPECT_EQ(ads->reportedEvents, (std::vector<std::string>{"interstitial_showed", "interstitial_clicked"}));
  EXPECT_EQ(ads->interstitial.requested, 2);
  EXPECT_EQ(ads->interstitial.loaded, 2);
  // Requesting again must leave exactly one closed handler on the advert; with two, one closing
  // would be handled twice.
  EXPECT_EQ(ads->myInterstitialAd->OnAdClosed.Count(), 1u);
}

TEST_F(AdsManagerTest, AFailedLoadIsNotRetried) {
  Provider(FillMode::Fail);
  adsManager* ads = MakeManager();
  RequestAll(ads);
  // Two seconds is twenty times the latency, so a retry would have had time to raise the sum of
  // four requests, one per format.
  Run(2.f);
  EXPECT_FALSE(ads->isBannerAdLoaded);
  EXPECT_FALSE(ads->isRectBannerAdLoaded);
  EXPECT_FALSE(ads->isRewardedVideoAdLoaded);
  EXPECT_EQ(ads->interstitial.requested + ads->rewarded.requested + ads->banner.requested + ads->rectangle.requested, 4);
}

TEST_F(AdsManagerTest, AVideoClosedWithoutEarningKeepsTheFlagForTheNextReward) {
  auto* menuObject = engine::SceneObject::Create("MainMenu");
  MainMenu* menu = menuObject->AddComponent<MainMenu>();
  adsManager* ads = MakeManager();
  menu->index = 2;  // the garage shows car 2
  ads->RequestRewardedVideoAd();
  Run(0.3f);
  // The flag marks the coming reward as a car unlock. It is set before the video and cleared only
  // when a reward is paid, so giving up on the first video leaves it for the second.
  MainMenu::CarsUnlock = true;
  WatchVideo(ads, false);
  EXPECT_TRUE(MainMenu::CarsUnlock);
  EXPECT_EQ(engine::Prefs::GetInt("car2"), 0);
  EXPECT_EQ(ads->rewarded.requested, 2) << "a closed video requests the next";
  EXPECT_TRUE(ads->isRewardedVideoAdLoaded);

  WatchVideo(ads, true);
  EXPECT_FALSE(MainMenu::CarsUnlock);
  // The menu's index names the saved key: index 2 sets "car2" to 1 and makes "car" 2, the chosen
  // car.
  EXPECT_EQ(engine::Prefs::GetInt("car2"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("car"), 2);
}

TEST_F(AdsManagerTest, AnEarnedRewardWithNoMenuInTheSceneLeavesTheFlagSet) {
  adsManager* ads = MakeManager();
  MainMenu::CarsUnlock = true;
  ads->videoRewardDone();
  // The flag is static and stays true here, while the dump test expects false, so the reset in
  // SetUp has to clear it when tests share a process.
  EXPECT_TRUE(MainMenu::CarsUnlock);
}

TEST_F(AdsManagerTest, ASecondManagerDestroysItselfAndTheFirstSurvivesSceneLoads) {
  adsManager* first = MakeManager();
  MakeManager();
  EXPECT_EQ(adsManager::Instance.Get(), first);
  // Destruction takes effect over a frame, and the count below also skips objects already marked
  // for it.
  engine::Engine::Get().Frame();
  int managers = 0;
  for (auto& o : engine::SceneObject::All())
    if (o->GetComponent<adsManager>() && !o->IsBeingDestroyed()) ++managers;
  EXPECT_EQ(managers, 1);
}

TEST_F(AdsManagerTest, TheGameStartReportRunsOncePerRunAfterFiveRealSeconds) {
  // With the time scale at 0 game time stands still, so the report can only come from a real-time
  // wait.
  engine::Time::SetScale(0);
  adsManager* ads = MakeManager();
  Run(4.9f);
  EXPECT_TRUE(ads->reportedEvents.empty());
  Run(0.2f);
  EXPECT_EQ(ads->reportedEvents, std::vector<std::string>{"game_started"});
  // The start-up scene made again in the same run: a new manager reports nothing.
  engine::SceneObject::Destroy(&ads->GetObject());
  // The old manager must be gone before the next is made, or the new one would be the duplicate
  // that destroys itself. That the new one stays silent shows the once-per-run mark is not kept in
  // the manager object.
  engine::Engine::Get().Frame();
  adsManager* again = MakeManager();
  Run(6.f);
  EXPECT_TRUE(again->reportedEvents.empty());
}

TEST_F(AdsManagerTest, NoGameStartReportAt512MBOrLess) {
  // This limit is separate from the 1024 MB one for showing adverts; six seconds is past the
  // five-second wait.
  engine::Application::SetSystemMemoryMB(512);
  adsManager* ads = MakeManager();
  Run(6.f);
  EXPECT_TRUE(ads->reportedEvents.empty());
}

TEST_F(AdsManagerTest, TheDumpListsEachFormatAndTheEventsSinceTheLastDump) {
  adsManager* ads = MakeManager();
  RequestAll(ads);
  Run(0.3f);
  ads->ShowInterstitialAd();
  Run(0.1f);
  EXPECT_EQ(engine::Dump::Peek()["ads"]["events"].size(), 2u);
  EXPECT_EQ(engine::Dump::Peek()["ads"]["events"].size(), 2u) << "a check between dumps keeps them";
  // Take hands over the events and empties the list, unlike Peek, so the second Take below finds
  // none.
  nlohmann::json d = engine::Dump::Take()["ads"];
  EXPECT_EQ(d["interstitial"]["shown"], 1);
  EXPECT_EQ(d["banner"]["loaded"], 1);
  EXPECT_EQ(d["rectangle"]["shown"], 1);
  EXPECT_EQ(d["events"], nlohmann::json({"interstitial_showed", "interstitial_clicked"}));
  EXPECT_EQ(d["CarsUnlock"], false);
  EXPECT_TRUE(engine::Dump::Take()["ads"]["events"].empty());
}

// An underscore goes only between a lower-case letter and a capital: "myURL" gives "my_url", but
// "URLValue" gets none inside its run of capitals, and "a1B" gets none after a digit.
TEST(AnalyticsController, FormatParameter) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"levelCompleted", "level_completed"}, {"gameStartedAt", "game_started_at"}, {"myURL", "my_url"},
      {"already_snake", "already_snake"},    {"URLValue", "urlvalue"},             {"a1B", "a1b"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(AnalyticsController::FormatParameter(c.in), c.out) << c.in;
}

TEST_F(AdsManagerTest, AnalyticsInitialisationSetsTheIdentityOnlyWhenAvailable) {
  using namespace Tarnwick::Analytics;
  adsManager* ads = MakeManager();
  EXPECT_EQ(ads->dependencyStatus(), DependencyStatus::UnavailableOther);
  ads->AnalyticsInitialization();
  // The dependency check finishes later than the call that starts it, so the status is read only
  // after this wait.
  AnalyticsSdk::WaitForPendingChecks();
  EXPECT_EQ(ads->dependencyStatus(), DependencyStatus::Available);
  EXPECT_TRUE(AnalyticsSdk::CollectionEnabled());
  EXPECT_EQ(AnalyticsSdk::UserProperty(kUserPropertySignUpMethod), "Google");
  EXPECT_EQ(AnalyticsSdk::UserId(), "uber_user_510");
  EXPECT_EQ(AnalyticsSdk::SessionTimeout(), std::chrono::minutes(30));

  engine::Engine::Reset();
  engine::Application::SetSystemMemoryMB(2048);
  // The forced result is set after the reset and before initialisation, which is when the check
  // reads it.
  AnalyticsSdk::SetCheckResultForTests(DependencyStatus::UnavailableMissing);
  ads = MakeManager();
  ads->ShowDebugLogs = true;
  ads->AnalyticsInitialization();
  AnalyticsSdk::WaitForPendingChecks();
  engine::Engine::Get().Frame();
  EXPECT_EQ(ads->dependencyStatus(), DependencyStatus::UnavailableMissing);
  EXPECT_FALSE(AnalyticsSdk::CollectionEnabled());
  EXPECT_TRUE(engine::Log::Contains("UnavailableMissing"));
}

}  // namespace
