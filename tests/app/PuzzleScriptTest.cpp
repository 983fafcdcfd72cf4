// The puzzle scene opened directly on a fresh preference store and driven by a script, as a new
// player would meet it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

int RunPuzzle(const std::string& script, std::string& output) {
  fs::path dir = fs::temp_directory_path() / ("lotwhirl-puzzle-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path scriptFile = dir / "script.txt", outFile = dir / "out.txt";
  std::ofstream(scriptFile) << script;
  std::string cmd = std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl --start-scene Game --seed 3 --script " +
                    scriptFile.string() + " --data-dir " + (dir / "data").string() + " > " + outFile.string() + " 2>&1";
  int status = std::system(cmd.c_str());
  std::ifstream in(outFile);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  fs::remove_all(dir);
  return WEXITSTATUS(status);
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
