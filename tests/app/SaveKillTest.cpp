// The game's own saves killed at every step, then the game started again on what the kill left:
// a first launch, a win paid into the balance, and a purchase through the store's roulette; and a
// session killed while the win panel is up, before its tap. Each
// run is ended with SIGKILL at one step of one save (writing the temporary file, half written;
// flushing it; renaming it over the file; flushing the folder), counted through the run, until a
// run gets to its end. After every kill the puzzle must play, no file may be torn or set aside,
// and the coins and the skins must add up: no coins lost without the skin bought.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "src/store/Serializer.h"
#include "src/store/StoreSaveData.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr int kStartCoins = 1000;
constexpr int kWinCoins = 14;  // the first level: two cars
constexpr int kCarSkinPrice = 150;
constexpr int kDefaultCarSkin = 3, kDefaultEnvironmentSkin = 7;
constexpr long kMostSteps = 400;  // far more than a session has; a run past it fails the test

// A first session: the first level won and paid, then a car skin bought through the roulette.
constexpr const char* kSession =
    "wait 3\n"
    "tap 540 960\n"
    "wait 1.2\n"
    "car 0 right\n"
    "wait 2.5\n"
    "car 1 up\n"
    "wait 3\n"
    "expect puzzle.winStage == true\n"
    "tap 540 960\n"
    "wait 2\n"
    "press ShopButton\n"
    "wait 1\n"
    "press UnlockRandomButton\n"
    "wait 5\n"
    "press CloseStoreButton\n"
    "wait 1\n";

// The next launch: the level is there and takes a touch.
constexpr const char* kRelaunch =
    "wait 3\n"
    "expect puzzle.levelSize.0 > 0\n"
    "tap 540 960\n"
    "wait 1.5\n"
    "expect puzzle.inputEnabled == true\n"
    "expect puzzle.cars.0.active == true\n"
    "dump\n";

struct Outcome {
  int status = 0;  // as std::system reports it
  std::string output;
  bool Killed() const { return WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGKILL; }
  int Code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

Outcome Lotwhirl(const fs::path& data, const std::string& name, const std::string& script, long killAt,
                 const std::string& scene = "Game") {
  const fs::path scriptFile = data.parent_path() / (name + ".txt"), outFile = data.parent_path() / (name + ".out");
  std::ofstream(scriptFile) << script;
  const std::string cmd = "LOTWHIRL_KILL_AT_SAVE_STEP=" + std::to_string(killAt) + " " LOTWHIRL_BINARY_DIR
                          "/app/lotwhirl --headless --start-scene " +
                          scene + " --seed 3 --ads none --script " +
                          scriptFile.string() + " --data-dir " + data.string() + " > " + outFile.string() + " 2>&1";
  Outcome outcome;
  outcome.status = std::system(cmd.c_str());
  std::ifstream in(outFile);
  std::stringstream text;
  text << in.rdbuf();
  outcome.output = text.str();
  return outcome;
}

// A player who has been through the start-up once, with coins to spend.
void PrepareDataFolder(const fs::path& data) {
  fs::remove_all(data);
  fs::create_directories(data);
  const json prefs = {{"version", 1},
                      {"entries",
                       {{"settings_CoinsCountID", {{"int", kStartCoins}}},
                        {"PrivicyPanel", {{"int", 1}}},
                        {"StartTutorial", {{"int", 3}}}}}};
  std::ofstream(data / "prefs.json") << prefs.dump(2);
}

// What one kill at `step` left, checked by starting the game again. Empty when sound; otherwise
// what is wrong. `finished` is set when the run reached its end before the step came.
// `dump` is what the relaunch dumped.
std::string KillAndRelaunch(const fs::path& root, const std::string& script, long step, bool& finished, json& dump) {
  const fs::path data = root / ("step-" + std::to_string(step)) / "data";
  PrepareDataFolder(data);
  const Outcome session = Lotwhirl(data, "session", script, step);
  finished = !session.Killed();
  if (finished && session.Code() != 0) return "the session itself failed:\n" + session.output;
  if (finished) return {};

  const Outcome relaunch = Lotwhirl(data, "relaunch", kRelaunch, 0);
  if (relaunch.Code() != 0) return "the puzzle does not play after the kill:\n" + relaunch.output;
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos)
      return "a file was torn and set aside: " + entry.path().string() + "\n" + relaunch.output;

  Tarnwick::StoreSaveData record;
  const auto read = Tarnwick::Serializer::ReadFile((data / "StoreData.dat").string(), record);
  if (read.status != Tarnwick::Serializer::ReadStatus::Ok) return "the store record does not read: " + read.error;
  if (!record.unlockedProductsIds.Contains(kDefaultCarSkin) || !record.unlockedProductsIds.Contains(kDefaultEnvironmentSkin))
    return "the record lacks a default skin";
  int bought = 0;
  for (int id : record.unlockedProductsIds) bought += id != kDefaultCarSkin && id != kDefaultEnvironmentSkin;
  if (!record.unlockedProductsIds.Contains(record.selectedCharacterSkinId) ||
      !record.unlockedProductsIds.Contains(record.selectedEnvironmentSkinId))
    return "the record selects a skin it does not own";

  const std::string& out = relaunch.output;
  const size_t at = out.find("{\"");
  if (at == std::string::npos) return "no dump in:\n" + out;
  dump = json::parse(out.substr(at, out.find('\n', at) - at), nullptr, false);
  if (dump.is_discarded()) return "an unreadable dump in:\n" + out;
  const int coins = dump["puzzle"]["coins"].get<int>();
  const int level = dump["puzzle"]["currentLevel"].get<int>();
  // Coins and skins together are what the player had, with or without the win's pay; and the
  // level moved on exactly when the win was paid.
  const int worth = coins + kCarSkinPrice * bought;
  const bool paid = worth == kStartCoins + kWinCoins;
  if (!paid && worth != kStartCoins)
    return std::to_string(coins) + " coins and " + std::to_string(bought) + " bought skins after the kill";
  if (level != (paid ? 1 : 0))
    return "level counter " + std::to_string(level) + " with " + std::to_string(coins) + " coins after the kill";
  return {};
}

// Kills `script` at every save step in turn, four runs at a time, until a run gets to its end,
// checking each kill with KillAndRelaunch and then `more` (given the step and the relaunch's
// dump). The number of the last step killed, or 0 when the runs never got to the end.
long KillAtEveryStep(const fs::path& root, const std::string& script,
                     const std::function<std::string(long, const json&)>& more = {}) {
  fs::remove_all(root);
  long last = 0;
  int problems = 0;
  std::vector<json> dumps;
  for (long first = 1; !last && first <= kMostSteps; first += 4) {
    std::vector<std::future<std::tuple<std::string, bool, json>>> runs;
    for (long step = first; step < first + 4; ++step)
      runs.push_back(std::async(std::launch::async, [&root, &script, step] {
        bool finished = false;
        json dump;
        std::string problem = KillAndRelaunch(root, script, step, finished, dump);
        return std::make_tuple(problem, finished, dump);
      }));
    for (long step = first; step < first + 4; ++step) {
      auto [problem, finished, dump] = runs[static_cast<size_t>(step - first)].get();
      if (finished && !last) last = step;
      if (!last) dumps.push_back(dump);
      if (!problem.empty() && ++problems <= 5) ADD_FAILURE() << "killed at save step " << step << ": " << problem;
    }
  }
  for (long step = 1; more && problems == 0 && step < last; ++step)
    if (std::string problem = more(step, dumps[static_cast<size_t>(step - 1)]); !problem.empty() && ++problems <= 5)
      ADD_FAILURE() << "killed at save step " << step << ": " << problem;
  EXPECT_EQ(problems, 0);
  if (problems == 0) fs::remove_all(root);
  return last ? last - 1 : 0;
}

TEST(SaveKill, EveryStepOfEverySaveOfAFirstSessionCanBeKilled) {
  const long killed = KillAtEveryStep(fs::path(LOTWHIRL_BINARY_DIR) / "tmp" / "save-kill", kSession);
  ASSERT_GT(killed, 0) << "the session ran past " << kMostSteps << " save steps, or had none";
  std::cout << "save steps killed: " << killed << "\n";
}

// The process is killed while the win panel is up and its coins have landed, the tap never made:
// from the moment the win is saved, the next launch plays the next level with the coins paid, and
// a launch after that pays nothing more.
TEST(SaveKill, AKillOnTheWinPanelKeepsTheWinPaidOnce) {
  std::string session = kSession;
  const std::string won = "expect puzzle.winStage == true\n";
  session.resize(session.find(won) + won.size());
  session += "wait 3\n";
  const fs::path root = fs::path(LOTWHIRL_BINARY_DIR) / "tmp" / "save-kill-win";
  // The run that got to its end saved last when it quit, still on the panel; a kill at any step of
  // that save, or of the saves since the win, must find the win paid.
  bool winSaved = false;
  const long killed = KillAtEveryStep(root, session, [&](long, const json& dump) -> std::string {
    const bool paid = dump["puzzle"]["currentLevel"].get<int>() == 1;
    if (winSaved && !paid) return "the win saved before is lost";
    winSaved = winSaved || paid;
    return {};
  });
  ASSERT_GT(killed, 0);
  EXPECT_TRUE(winSaved) << "no kill on the win panel found the win paid";

  // Paid at a launch that only goes to the menu: the saved balance and level hold the win at once,
  // with no debt left. A launch after it keeps the balance and the level as they are.
  const fs::path data = root / "twice" / "data";
  PrepareDataFolder(data);
  ASSERT_EQ(Lotwhirl(data, "session", session, 0).Code(), 0);
  const Outcome menu = Lotwhirl(data, "menu", "wait 2\n", 0, "mainmenu");
  ASSERT_EQ(menu.Code(), 0) << menu.output;
  const json prefs = json::parse(std::ifstream(data / "prefs.json"), nullptr, false);
  ASSERT_TRUE(prefs.is_object()) << "prefs.json does not read after the menu launch";
  const json& entries = prefs["entries"];
  EXPECT_EQ(entries.value("settings_CoinsCountID", json::object()).value("int", 0), kStartCoins + kWinCoins)
      << menu.output;
  EXPECT_EQ(entries.value("settings_CurrentLevelID", json::object()).value("int", 0), 1) << menu.output;
  EXPECT_FALSE(entries.contains("OwedWinCoins")) << menu.output;
  const std::string expectPaid = "expect puzzle.currentLevel == 1\nexpect puzzle.coins == " +
                                 std::to_string(kStartCoins + kWinCoins) + "\n";
  for (const char* name : {"relaunch", "again"}) {
    const Outcome relaunch = Lotwhirl(data, name, std::string(kRelaunch) + expectPaid, 0);
    EXPECT_EQ(relaunch.Code(), 0) << name << ":\n" << relaunch.output;
  }
  fs::remove_all(root);
}

// The player quits while the roulette spins: the coins it took come back at the next start.
TEST(SaveKill, QuittingDuringTheRouletteGivesTheCoinsBack) {
  const fs::path data = fs::path(LOTWHIRL_BINARY_DIR) / "tmp" / "save-quit" / "data";
  PrepareDataFolder(data);
  std::string session = kSession;
  session.resize(session.find("wait 5\n"));
  session += "wait 1\nexpect puzzle.store.rouletteRunning == true\n";
  const Outcome quit = Lotwhirl(data, "session", session, 0);
  ASSERT_EQ(quit.Code(), 0) << quit.output;
  const Outcome relaunch = Lotwhirl(data, "relaunch", std::string(kRelaunch) + "expect puzzle.coins == 1014\n", 0);
  EXPECT_EQ(relaunch.Code(), 0) << relaunch.output;
  EXPECT_NE(relaunch.output.find("the coins are given back"), std::string::npos) << relaunch.output;
  fs::remove_all(data.parent_path());
}

}  // namespace
