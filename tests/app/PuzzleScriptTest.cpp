// The puzzle scene opened directly on a fresh preference store and driven by a script, as a new
// player would meet it.
#include <gtest/gtest.h>

#include <string>

#include "tests/app/RunLotwhirl.h"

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

}  // namespace
