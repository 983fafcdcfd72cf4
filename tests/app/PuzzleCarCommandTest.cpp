// The runner's car command on a small lot of the test's own: it swipes a car from where the
// camera shows it, by its entry in the level's list, and refuses a car that has left.
#include <sstream>

#include "app/ScriptRunner.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using puzzle_scene::PuzzleSceneTest;

class PuzzleCarCommand : public PuzzleSceneTest {
 protected:
  app::ScriptRunner::Result RunScript(const std::string& script) {
    app::ScriptRunner runner({}, out_, err_);
    return runner.Run(app::ParseScript(script));
  }
  std::ostringstream out_, err_;
};

TEST_F(PuzzleCarCommand, SwipesTheCarOfAnEntryUntilItHasLeft) {
  // Entry 0 stands across the lot and leaves to the right; entry 1 leaves through the top.
  AddLevel({4, 6}, {{"car_1x2", {1, 5}, 90}, {"car_1x3", {3, 1}}});
  Start();
  const std::string script =
      "wait 3\n"
      "expect puzzle.startStage == true\n"
      "tap 540 300\n"
      "wait 1.2\n"
      "expect puzzle.inputEnabled == true\n"
      "car 1 up\n"
      "wait 0.1\n"
      "expect puzzle.cars.1.moving == true\n"
      "wait 4\n"
      "expect puzzle.cars.1.active == false\n"
      "expect puzzle.cars.0.active == true\n"
      "expect puzzle.cars.0.cell.0 == 1\n"
      "car 0 right\n"
      "wait 5\n"
      "expect puzzle.winStage == true\n"
      "car 1 up\n";
  EXPECT_EQ(RunScript(script), app::ScriptRunner::kScriptError) << err_.str();
  EXPECT_NE(err_.str().find("line 16: car 1 is not on the lot"), std::string::npos) << err_.str();
}

TEST_F(PuzzleCarCommand, PressesTheCarItNamesWhenAnotherStandsInFrontOfIt) {
  // Seen from the near side, the far car's patch of ground lies behind the roof of the one in
  // the row in front of it; the swipe must still take the far car.
  AddLevel({9, 11}, {{"car_1x2", {4, 0}, 90}, {"car_1x3", {5, 1}, 90}});
  Start();
  const std::string script =
      "wait 3\n"
      "tap 540 300\n"
      "wait 1.2\n"
      "car 0 left\n"
      "wait 0.1\n"
      "expect puzzle.cars.0.moving == true\n"
      "expect puzzle.cars.1.moving == false\n"
      "expect puzzle.cars.1.cell.0 == 5\n";
  EXPECT_EQ(RunScript(script), app::ScriptRunner::kOk) << err_.str();
}

}  // namespace
