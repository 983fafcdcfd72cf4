/*
 * Covers the time before the menu: the consent panel on a first launch, the timed move to the
 * menu, the advert requests made on the way, and the loading of the link configuration. The
 * startup tests reset the app and then launch it, setting saved keys in between where an earlier
 * answer is needed. The configuration tests work on temporary files, but the configuration is
 * shared by the whole run, so the last test loads the shipped one again at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "src/ads/adsManager.h"
#include "src/shell/ShellConfig.h"
#include "tests/shell/ShellScenes.h"
#include "tests/support/TempFolder.h"

using namespace shell_test;

namespace {

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { FreshApp(); }
};

TEST_F(Startup, FirstLaunchOffersConsentWithTimeFrozenAndLeavesThreeSecondsAfterAccepting) {
  Launch();
  EXPECT_EQ(engine::Prefs::GetInt("PrivicyPanel"), 0) << "written when the scene starts, not when built";
  engine::Engine::Get().Frame();
  EXPECT_TRUE(engine::Prefs::HasKey("PrivicyPanel")) << "stored before the player answers";
  // The panel comes up with a short delay: it is still hidden after about 0.07 s and visible by
  // about 0.17 s.
  RunFor(0.05f);
  EXPECT_FALSE(Shown("PrivacyPannel"));
  RunFor(0.1f);
  EXPECT_TRUE(Shown("PrivacyPannel"));
  EXPECT_EQ(engine::Time::Scale(), 0.f);
  // The engine runs on for 10 s while the time scale is 0, so the timer that leaves the scene
  // makes no progress.
  RunFor(10.f);
  EXPECT_EQ(Scene(), content::kStartupScene) << "nothing moves on while the panel is up";

  ASSERT_TRUE(Press("PrivicyAccept"));
  EXPECT_FALSE(Shown("PrivacyPannel"));
  EXPECT_EQ(engine::Time::Scale(), 1.f);
  // The 3 s count from the answer, and are checked at 2.9 s and again at 3.1 s.
  RunFor(2.9f);
  EXPECT_EQ(Scene(), content::kStartupScene);
  RunFor(0.2f);
  EXPECT_EQ(Scene(), "mainmenu");
}

TEST_F(Startup, AnyStoredAnswerSkipsThePanel) {
  // Text where a number is normally kept: what counts is that the key exists, not its value.
  engine::Prefs::SetString("PrivicyPanel", "whatever");
  Launch();
  RunFor(2.9f);
  EXPECT_FALSE(Shown("PrivacyPannel"));
  EXPECT_EQ(engine::Time::Scale(), 1.f);
  EXPECT_EQ(Scene(), content::kStartupScene);
  RunFor(0.2f);
  EXPECT_EQ(Scene(), "mainmenu");
}

TEST_F(Startup, ALaunchClosedOnThePanelCountsAsAnswered) {
  namespace fs = std::filesystem;
  const testsupport::TempFolder scratch("consent");
  const fs::path data = scratch / "data";
  engine::Prefs::Open(data);
  Launch();
  RunFor(0.3f);
  ASSERT_TRUE(Shown("PrivacyPannel"));
  // The app is closed here, without an answer and without a save of its own; the next launch
  // reads the same folder.
  FreshApp();
  // Opened again after the reset and before the launch, so the second start finds what the first
  // one left on disk.
  engine::Prefs::Open(data);
  Launch();
  RunFor(0.5f);
  EXPECT_FALSE(Shown("PrivacyPannel"));
  EXPECT_EQ(engine::Time::Scale(), 1.f);
  // Done while the scratch folder still exists, since scratch is destroyed when the test returns.
  engine::Prefs::Reset();
}

TEST_F(Startup, ThePolicyLinkOpensThePageAndLeavesThePanelUp) {
  Launch();
  RunFor(0.3f);
  ASSERT_TRUE(Press("OPenPrivicyLink"));
  ASSERT_FALSE(engine::Application::OpenedUrls().empty());
  EXPECT_EQ(engine::Application::OpenedUrls().back(), ShellConfig::Get().privacyUrl);
  // rfind with position 0 can match only at the very start, so 0 means the link begins with https.
  EXPECT_EQ(engine::Application::OpenedUrls().back().rfind("https://", 0), 0u);
  EXPECT_TRUE(Shown("PrivacyPannel"));
  EXPECT_EQ(engine::Time::Scale(), 0.f);
}

TEST_F(Startup, EveryFormatIsRequestedAndTheManagerOutlivesTheScene) {
  LaunchToMenu();
  ASSERT_EQ(Scene(), "mainmenu");
  adsManager* ads = adsManager::Instance.Get();
  ASSERT_NE(ads, nullptr);
  // Exactly one request for each format, so the change of scene did not ask for them a second
  // time.
  EXPECT_EQ(ads->banner.requested, 1);
  EXPECT_EQ(ads->rectangle.requested, 1);
  EXPECT_EQ(ads->interstitial.requested, 1);
  EXPECT_EQ(ads->rewarded.requested, 1);
  // The rectangle was up during the pause; leaving hid it, and the menu shows the banner.
  EXPECT_FALSE(Shown("TestAdvertRectangle"));
  EXPECT_TRUE(Shown("TestAdvertBanner"));
}

TEST(ShellConfigFile, LinksOtherThanWebAddressesAreRefused) {
  // Besides foreign schemes, a web address is refused when it has no host or contains a space.
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "https://", "https://a b", "intent://x"})
    EXPECT_FALSE(ShellConfig::IsSafeLink(bad)) << bad;
  EXPECT_TRUE(ShellConfig::IsSafeLink("https://tarnwick.games/privacy?x=1"));
  EXPECT_TRUE(ShellConfig::IsSafeLink("http://tarnwick.games"));
}

}  // namespace

namespace {

TEST(ShellConfigFile, ADamagedFileIsReportedAndKeepsTheValuesInUse) {
  namespace fs = std::filesystem;
  const testsupport::TempFolder dir("shell-config");
  ShellConfig before;
  before.privacyUrl = "https://kept.example/privacy";
  // Puts a recognisable value in use, so a failed load that changed anything would show.
  ShellConfig::Set(before);
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"{\"links\": ", "not valid JSON"},
      {"[1, 2]", "not a JSON object"},
      {"{\"links\": 3}", "links must be an object"},
      {"{\"links\": {\"rate\": 5}}", "links.rate must be text"},
      {"{\"links\": {\"promoted\": [\"https://a\", 2]}}", "links.promoted[1] must be text"},
      {"{\"adverts\": {\"showTestAds\": \"yes\"}}", "adverts.showTestAds must be true or false"},
  };
  for (const Case& c : cases) {
    fs::path file = dir / "config.json";
    // The temporary stream closes at the end of this statement, so the text is on disk before Load
    // reads it.
    std::ofstream(file) << c.text;
    std::string error;
    EXPECT_FALSE(ShellConfig::Load(file, error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // The message has to name the file as well as the fault.
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_EQ(ShellConfig::Get().privacyUrl, before.privacyUrl);
  }
  std::string error;
  EXPECT_FALSE(ShellConfig::Load(dir / "missing.json", error));
  // The file itself is sound and only one link is bad: loading succeeds, the refused link becomes
  // empty and the other is taken over.
  std::ofstream(dir / "config.json") << R"j({"links": {"privacy": "javascript:alert(1)", "rate": "https://ok.example"}})j";
  EXPECT_TRUE(ShellConfig::Load(dir / "config.json", error)) << error;
  EXPECT_EQ(ShellConfig::Get().privacyUrl, "") << "refused, so never opened";
  EXPECT_EQ(ShellConfig::Get().rateUrl, "https://ok.example");
  // Back to the shipped values for the other scenarios of this run.
  ASSERT_TRUE(ShellConfig::Load(std::string(LOTWHIRL_ASSETS_DIR) + "/shell/config.json", error)) << error;
}

}  // namespace
