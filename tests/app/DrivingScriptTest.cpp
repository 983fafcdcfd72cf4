// The driving mode opened directly and driven by a script's keys, as a designer or a check would.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/RunLotwhirl.h"

namespace {

// Runs the game on a script, opened on the driving scene unless `fromLaunch`.
int RunDriving(const std::string& args, const std::string& script, std::string& output, bool fromLaunch = false) {
  return apptest::RunLotwhirl(std::string(fromLaunch ? "" : "--start-scene gameplay ") + "--screen 1920x1080 " + args,
                              script, output);
}

TEST(DrivingScript, TheFirstLevelIsWonWithTheArrowKeys) {
  std::string out;
  const char* script =
      "expect driving.level == 0\n"
      "expect driving.car == 0\n"
      "expect driving.counterText == \"0/3\"\n"
      "key up down\n"
      "wait 5\n"
      "expect driving.kinematic == true\n"
      "key up up\n"
      "wait 3.2\n"
      "expect driving.panel == \"complete\"\n"
      "expect prefs.gamecoins == 500\n"
      "expect prefs.LatestLevelPlayed == 1\n"
      "press next\n"
      "wait 0.2\n"
      "expect driving.level == 1\n"
      "expect driving.panel == \"none\"\n"
      "expect timeScale == 1\n";
  EXPECT_EQ(RunDriving("", script, out), 0) << out;
}

// The app closed between the car stopping in the bay and the complete panel (under the loading
// cover, or the advert shown there): the next launch has the level won and its coins paid.
TEST(DrivingScript, AWinIsKeptWhenTheAppClosesBeforeItsPanel) {
  const testsupport::TempFolder dir("driving-win-closed");
  std::string out;
  const struct {
    const char* name;
    const char* wait;
  } cases[] = {{"under-the-cover", "wait 0.1\n"}, {"under-the-advert", "wait 1.7\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string drive = std::string("key up down\nwait 5\nexpect driving.kinematic == true\nkey up up\n") +
                              c.wait + "expect driving.panel == \"none\"\n";
    const auto data = dir / c.name / "data";
    ASSERT_EQ(apptest::RunLotwhirlOn(data, "--start-scene gameplay --screen 1920x1080", drive, out), 0) << out;
    const char* relaunch =
        "expect prefs.Level0 == 1\n"
        "expect prefs.LatestLevelPlayed == 1\n"
        "expect prefs.gamecoins == 500\n";
    EXPECT_EQ(apptest::RunLotwhirlOn(data, "--start-scene mainmenu --screen 1920x1080", relaunch, out), 0) << out;
  }
}

TEST(DrivingScript, LevelAndCarCanBeChosenOnTheCommandLine) {
  std::string out;
  EXPECT_EQ(RunDriving("--level 3 --car 2", "expect driving.level == 3\nexpect driving.car == 2\n", out), 0) << out;
  // A level the data does not have opens the first, and says so.
  EXPECT_EQ(RunDriving("--level 99", "expect driving.level == 0\n", out), 0) << out;
  EXPECT_NE(out.find("there is no level 99"), std::string::npos) << out;
}

TEST(DrivingScript, FromTheLevelPanelToAWinAndBackToTheGarage) {
  std::string out;
  const char* script =
      "wait 0.2\n"
      "press PrivicyAccept\n"
      "wait 4\n"
      "press DrivingMode\n"
      "press SelectBtn\n"
      "wait 4.5\n"
      "press select\n"
      "wait 2.5\n"
      "press Level0\n"
      "wait 3\n"
      "expect scene == \"gameplay\"\n"
      "expect driving.level == 0\n"
      "key up down\n"
      "wait 5\n"
      "key up up\n"
      "wait 3.5\n"
      "expect driving.panel == \"complete\"\n"
      "press CloseTestAdvert\n"
      "press buy_car\n"
      "wait 0.5\n"
      "expect scene == \"mainmenu\"\n"
      "expect menu.panel == \"garage\"\n"
      "expect menu.coins == 500\n"
      "expect timeScale == 1\n";
  EXPECT_EQ(RunDriving("", script, out, true), 0) << out;
}

}  // namespace
