// The back key (Escape on a desktop) steps back on whatever screen is in front.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/RunLotwhirl.h"

namespace {

TEST(BackAction, StepsBackOnTheMenuThePuzzleAndTheDrivingMode) {
  std::string out;
  const char* menuAndPuzzle =
      "wait 0.5\n"
      "press PrivicyAccept\n"
      "wait 4\n"
      "expect scene == \"mainmenu\"\n"
      "key escape tap\n"
      "wait 0.2\n"
      "expect menu.panel == \"quit\"\n"  // back on the menu asks before quitting
      "key escape tap\n"
      "wait 0.2\n"
      "expect menu.panel != \"quit\"\n"  // and back again keeps the game
      "press Lotwhirl\n"
      "wait 6\n"
      "expect scene == \"Game\"\n"
      "key escape tap\n"
      "wait 2\n"
      "expect scene == \"mainmenu\"\n";
  EXPECT_EQ(apptest::RunLotwhirl("--headless --ads fail", menuAndPuzzle, out), 0) << out;

  const char* driving =
      "wait 1\n"
      "key escape tap\n"  // the first drive's controls help goes first
      "wait 1\n"
      "expect driving.panel == \"none\"\n"
      "expect prefs.DrivingControlsHelp == 1\n"
      "key escape tap\n"
      "wait 1\n"
      "expect driving.panel == \"pause\"\n"
      "key escape tap\n"
      "wait 0.5\n"
      "expect driving.panel == \"none\"\n";
  EXPECT_EQ(apptest::RunLotwhirl("--headless --ads fail --start-scene gameplay --screen 1920x1080", driving, out), 0)
      << out;
}

}  // namespace
