// The puzzle scene opened directly on a fresh preference store and driven by a script, as a new
// player would meet it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app/RunLotwhirl.h"
#include "tests/support/TempFolder.h"

namespace {

int RunPuzzle(const std::string& script, std::string& output) {
  return apptest::RunLotwhirl("--start-scene Game --seed 3", script, output);
}

TEST(PuzzleScript, AFreshStoreOpensTheFirstLevelBehindTheStartPanel) {
  std::string out;
  const char* script =
      "wait 2\n"
      "expect scene == \"Game\"\n"
      "expect puzzle.startStage == true\n"
      "expect puzzle.winStage == false\n"
      "expect puzzle.actualLevel == 0\n"
      "expect puzzle.currentLevel == 0\n"
      "expect puzzle.coins == 0\n"
      "expect puzzle.cars.0.index == 0\n"
      "expect puzzle.cars.0.active == false\n"
      "expect puzzle.levelSize.0 > 0\n";
  EXPECT_EQ(RunPuzzle(script, out), 0) << out;
}

TEST(PuzzleScript, SwipingACarThatIsNotOnTheLotIsAScriptError) {
  std::string out;
  EXPECT_EQ(RunPuzzle("wait 1\ncar 0 left\n", out), 2) << out;
  EXPECT_NE(out.find("car 0 is not on the lot"), std::string::npos) << out;
  EXPECT_EQ(RunPuzzle("car 0 sideways\n", out), 2) << out;
  EXPECT_EQ(RunPuzzle("car -1 up\n", out), 2) << out;
}

TEST(PuzzleScript, SwipesOnTheBigLotsTopRowReachTheCarsAndNotTheButtons) {
  // Level index 20 (14 x 14): after the first move shows the replay button, the second swipe
  // takes a car in the top row towards the right, where that button used to lie over the lot.
  std::string out;
  const char* script =
      "pref PrivicyPanel int 1\n"
      "pref StartTutorial int 3\n"
      "pref settings_ActualLevelID int 20\n"
      "pref settings_CurrentLevelID int 20\n"
      "wait 4\n"
      "press Lotwhirl\n"
      "wait 3\n"
      "tap 540 960\n"
      "wait 1.5\n"
      "car 43 up\n"
      "wait 1.5\n"
      "car 25 up\n"
      "wait 1.5\n"
      "expect puzzle.actualLevel == 20\n"
      "expect puzzle.movesAmount == 58\n"
      "expect puzzle.cars.25.active == false\n";
  EXPECT_EQ(apptest::RunLotwhirl("--seed 1 --ads fail", script, out), 0) << out;
}

// The home button on the win panel leaves as its tap would: the win's coins are kept and the
// next level is the one the puzzle opens on, whether the coins are still falling or all counted.
TEST(PuzzleScript, LeavingFromTheWinPanelKeepsTheWin) {
  for (const char* afterWin : {"0.3", "4"}) {
    const std::string script = std::string(
        "pref PrivicyPanel int 1\n"
        "wait 3.5\n"
        "press Lotwhirl\n"
        "wait 3\n"
        "tap 360 640\n"
        "wait 1\n"
        "car 0 right\n"
        "wait 2\n"
        "car 1 up\n"
        "wait 2.5\n"
        "expect puzzle.winStage == true\n"
        "wait ") + afterWin + "\n"
        "press MainMenu\n"
        "wait 4\n"
        "expect scene == mainmenu\n";
    const testsupport::TempFolder dir("win-home");
    std::string out;
    EXPECT_EQ(apptest::RunLotwhirlOn(dir / "data", "--seed 3 --ads none --screen 720x1280", script, out), 0)
        << "home " << afterWin << " s after the win\n" << out;
    EXPECT_EQ(apptest::RunLotwhirlOn(dir / "data", "--start-scene Game --seed 3",
                                     "wait 2\nexpect puzzle.actualLevel == 1\nexpect puzzle.coins == 14\n", out),
              0)
        << "home " << afterWin << " s after the win\n" << out;
  }
}

// The store's GET COINS plays a rewarded video; watched to the end it pays the store's amount,
// which the next launch still has. With no video to show, the store says so over itself.
TEST(PuzzleScript, TheStoresCoinsAreForAVideoWatchedToTheEnd) {
  namespace fs = std::filesystem;
  const testsupport::TempFolder dir("store-video");
  const std::string open =
      "pref PrivicyPanel int 1\n"
      "wait 3.5\n"
      "press Lotwhirl\n"
      "wait 3\n"
      "press ShopButton\n"
      "wait 1.5\n"
      "expect puzzle.store.open == true\n"
      "expect puzzle.coins == 0\n"
      "press GetCoinsForAds\n"
      "wait 0.5\n";
  std::string out;
  const std::string watch = open +
      "expect ads.fullScreenOpen == true\n"
      "expect puzzle.coins == 0\n"
      "wait 6\n"
      "press CloseTestAdvert\n"
      "wait 0.2\n"
      "expect ads.fullScreenOpen == false\n"
      "expect puzzle.coins == 50\n"
      "expect puzzle.store.notice == \"\"\n";
  EXPECT_EQ(apptest::RunLotwhirlOn(dir / "data", "--seed 3 --ads fill", watch, out), 0) << out;
  EXPECT_EQ(apptest::RunLotwhirlOn(dir / "data", "--start-scene Game --seed 3", "wait 2\nexpect puzzle.coins == 50\n", out), 0) << out;

  const std::string refused = open +
      "expect ads.fullScreenOpen == false\n"
      "expect puzzle.store.notice == \"No video is available right now. Please try again later.\"\n"
      "expect puzzle.coins == 0\n";
  EXPECT_EQ(apptest::RunLotwhirl("--seed 3 --ads fail", refused, out), 0) << out;
}

}  // namespace
