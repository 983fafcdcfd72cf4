// The game as a player meets it with the test adverts filled: what a finger can reach, what the
// adverts cover, and when they show.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/RunLotwhirl.h"

namespace {

// The dumps a run printed, in order.
std::vector<nlohmann::json> Dumps(const std::string& output) {
  std::vector<nlohmann::json> dumps;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line, nullptr, false));
  return dumps;
}

// The dumped entry of the button named `name` in ui.buttons, or null.
nlohmann::json ButtonIn(const nlohmann::json& dump, const std::string& name) {
  for (const auto& b : dump["ui"]["buttons"])
    if (b["name"] == name) return b;
  return nullptr;
}

TEST(AdvertsOnScreen, FirstLaunchAcceptTakesATapAtItsCentreAndTheAdvertsShowOnceTheConsentCloses) {
  const std::string launch = "--screen 720x1280 --ads fill";
  std::string out;
  // The banner and the rectangle load half a second in, while the panel is up.
  ASSERT_EQ(apptest::RunLotwhirl(launch, "wait 1.5\nexpect ads.rectangle.loaded == 1\ndump\n", out), 0) << out;
  std::vector<nlohmann::json> dumps = Dumps(out);
  ASSERT_EQ(dumps.size(), 1u) << out;
  EXPECT_TRUE(dumps[0]["ads"]["areas"].empty()) << dumps[0]["ads"]["areas"];
  const nlohmann::json accept = ButtonIn(dumps[0], "PrivicyAccept");
  ASSERT_FALSE(accept.is_null()) << dumps[0]["ui"];
  EXPECT_TRUE(accept["reachable"].get<bool>());
  const auto& r = accept["rect"];
  const float x = r[0].get<float>() + r[2].get<float>() / 2, y = r[1].get<float>() + r[3].get<float>() / 2;

  std::ostringstream script;
  script << "wait 1.5\ntap " << x << " " << y << "\n"
         << "expect scene == \"Startup\"\n"
         << "expect ads.areas.banner.3 > 0\n"
         << "expect ads.areas.rectangle.3 > 0\n"
         << "wait 2.9\nexpect scene == \"Startup\"\n"
         << "wait 0.2\nexpect scene == \"mainmenu\"\n";
  EXPECT_EQ(apptest::RunLotwhirl(launch, script.str(), out), 0) << out;
}

TEST(AdvertsOnScreen, ACarUnderAnOpenAdvertCannotBeSwipedAndTheScriptSaysWhichAdvert) {
  // The player asks for a video in the puzzle: it covers the lot until it is closed.
  const char* script =
      "pref PrivicyPanel int 1\n"
      "wait 3.5\n"
      "press Lotwhirl\n"
      "wait 3\n"
      "tap 540 960\n"
      "wait 1\n"
      "pref RewardAdCallDB int 1\n"
      "wait 0.1\n"
      "expect ads.areas.rewarded.2 == 1080\n"
      "car 0 right\n";
  std::string out;
  EXPECT_EQ(apptest::RunLotwhirl("--seed 3", script, out), 2) << out;
  EXPECT_NE(out.find("line 10: car 0 is under the rewarded video advert"), std::string::npos) << out;
}

}  // namespace
