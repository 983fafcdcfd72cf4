// Runs the built game on a script in a fresh data folder, as a player's machine would: the exit
// code is the script's verdict and `output` is everything the game printed.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/TempFolder.h"

namespace apptest {

// As RunLotwhirl, on the data folder `data`, which is kept: a later run there is the player's
// next launch.
inline int RunLotwhirlOn(const std::filesystem::path& data, const std::string& args, const std::string& script,
                         std::string& output) {
  namespace fs = std::filesystem;
  const fs::path dir = data.parent_path();
  fs::create_directories(dir);
  const fs::path scriptFile = dir / "script.txt", outFile = dir / "out.txt";
  std::ofstream(scriptFile) << script;
  const std::string cmd = std::string(LOTWHIRL_BINARY_DIR) + "/app/lotwhirl " + args + " --script " +
                          scriptFile.string() + " --data-dir " + data.string() + " > " + outFile.string() + " 2>&1";
  const int status = std::system(cmd.c_str());
  std::ifstream in(outFile);
  std::stringstream text;
  text << in.rdbuf();
  output = text.str();
  return WEXITSTATUS(status);
}

// `args` go before the script options, for example "--headless" or "--start-scene Game".
inline int RunLotwhirl(const std::string& args, const std::string& script, std::string& output) {
  const testsupport::TempFolder dir("app-test");
  return RunLotwhirlOn(dir / "data", args, script, output);
}

}  // namespace apptest
