// The adverts around the parking-lot puzzle, played in this process frame by frame with the test
// adverts filled: what is on the screen is checked on every frame, as it would be drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "engine/Engine.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "kit/ads/AdHandOffLayer.h"
#include "kit/ads/TestAdProvider.h"
#include "src/ads/adsManager.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "tests/support/TempFolder.h"

namespace {

// Calls `each` after every frame's updates, where the frame is drawn.
class EveryFrame final : public engine::EngineSystem {
 public:
  explicit EveryFrame(std::function<void()> each) : each_(std::move(each)) { engine::Engine::Get().AddSystem(this); }
  ~EveryFrame() override { engine::Engine::Get().RemoveSystem(this); }
  void OnRender() override { each_(); }

 private:
  std::function<void()> each_;
};

class PuzzleAdverts : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    options_.headless = true;
    options_.dataDir = folder_ / "data";
    options_.seed = 5;
  }

  // Runs `script` on the game; the script error or failed expectation, if any, is in `err`.
  app::ScriptRunner::Result Play(const std::string& script) {
    app::SetUpGame(options_);
    app::ScriptRunner::Hooks hooks;
    hooks.startGame = [this] { app::StartGame(options_); };
    hooks.press = &app::PressLikeAFinger;
    app::ScriptRunner runner(hooks, out_, err_);
    return runner.Run(app::ParseScript(script));
  }

  static bool AnyCarMoving() {
    const nlohmann::json puzzle = PuzzleProbe::Dump();
    if (puzzle.is_null()) return false;
    for (const auto& car : puzzle["cars"])
      if (car["moving"].get<bool>() || car["finishing"].get<bool>()) return true;
    return false;
  }

  testsupport::TempFolder folder_{"puzzle-ads"};
  app::Options options_;
  std::ostringstream out_, err_;
};

TEST_F(PuzzleAdverts, TheLevelEndInterstitialOpensAfterTheWinTapAndNeverOverAMovingCar) {
  int opened = 0, wins = 0, tapsOnTheWin = 0;
  bool wasOpen = false, wasWin = false;
  EveryFrame watch([&] {
    const bool win = GameController::WinStage();
    if (win && !wasWin) ++wins;
    // The win ends with the tap that goes on to the next level.
    if (wasWin && !win) ++tapsOnTheWin;
    wasWin = win;
    const bool open = Tarnwick::Ads::TestAdProvider::FullScreenFormat() == Tarnwick::Ads::AdFormat::Interstitial;
    if (open && !wasOpen) {
      ++opened;
      EXPECT_FALSE(win) << "an interstitial opened over the win panel";
      EXPECT_FALSE(AnyCarMoving()) << "an interstitial opened while a car moved";
      EXPECT_FALSE(GameController::PlayingOut()) << "an interstitial opened while coins fell";
      EXPECT_EQ(tapsOnTheWin, wins) << "an interstitial opened before the win panel's tap";
    }
    wasOpen = open;
  });
  // A returning player whose level ends already ask the advert layer for an interstitial.
  const char* script =
      "pref PrivicyPanel int 1\n"
      "pref AdServingStartLotwhirl int 1\n"
      "wait 3.5\n"
      "press Lotwhirl\n"
      "wait 3\n"
      "expect scene == Game\n"
      "tap 540 960\n"
      "wait 1\n"
      "car 0 right\n"
      "wait 0.4\n"
      "car 1 up\n"
      "wait 1.5\n"
      "expect prefs.LvlCompleteAdCallDB == 1\n"
      "wait 3\n"
      "expect puzzle.winStage == true\n"
      "expect ads.fullScreenOpen == false\n"
      "tap 540 960\n"
      "wait 0.5\n"
      "expect ads.fullScreenOpen == true\n"
      "expect prefs.LvlCompleteAdCallDB == 0\n";
  ASSERT_EQ(Play(script), app::ScriptRunner::kOk) << err_.str();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(wins, 1);
  ASSERT_TRUE(Tarnwick::Ads::AdHandOffLayer::Running());
  EXPECT_EQ(Tarnwick::Ads::AdHandOffLayer::Running()->interstitialsShown, 1);
}

TEST_F(PuzzleAdverts, ARectangleThatLoadsLateIsNeverOnScreenDuringPuzzlePlay) {
  options_.adLatency = 5.f;
  int puzzleFrames = 0, rectangleFrames = 0;
  EveryFrame watch([&] {
    adsManager* ads = adsManager::Instance.Get();
    if (!ads || engine::Scenes::Active().name != "Game") return;
    ++puzzleFrames;
    if (ads->myRectBannerView && ads->myRectBannerView->IsShown()) ++rectangleFrames;
  });
  // The rectangle asked for at start-up arrives 5 s in, after the puzzle has opened.
  const char* script =
      "pref PrivicyPanel int 1\n"
      "wait 3.5\n"
      "press Lotwhirl\n"
      "wait 1\n"
      "expect scene == Game\n"
      "expect ads.rectangle.loaded == 0\n"
      "wait 2\n"
      "expect ads.rectangle.loaded == 1\n"
      "tap 540 960\n"
      "wait 1\n"
      "car 0 right\n"
      "wait 3\n";
  ASSERT_EQ(Play(script), app::ScriptRunner::kOk) << err_.str();
  EXPECT_GT(puzzleFrames, 200);
  EXPECT_EQ(rectangleFrames, 0);
}

}  // namespace
