// A session played through the window (mouse events into an offscreen window, frame by frame as
// the game's window loop runs them) is recorded as a script; the script, replayed headless on a
// fresh engine and an empty data folder, ends in the state the window showed: the same level,
// the same cars gone, the same coins.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "app/SessionRecorder.h"
#include "app/WindowLoop.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/platform/Window.h"
#include "src/puzzle/flow/PuzzleProbe.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using engine::platform::Window;

namespace {

constexpr int kW = 540, kH = 960;

app::Options PuzzleOptions(const fs::path& dataDir, bool headless) {
  app::Options o;
  o.dataDir = dataDir;
  o.headless = headless;
  o.seed = 31;
  o.screenWidth = kW;
  o.screenHeight = kH;
  o.startScene = "Game";
  o.ads = "none";
  return o;
}

// The state a dump shows, without what it reports as happened since the previous dump (log
// lines, sounds played): those depend on when dumps were taken, not on the game.
nlohmann::json State() {
  nlohmann::json d = engine::Dump::Peek();
  d.erase("log");
  if (d.contains("puzzle")) d["puzzle"].erase("sounds");
  return d;
}

class RecordReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
  }
  void TearDown() override {
    engine::Engine::Reset();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(window->PumpEvents());
      app::RecordedFrame(*window, *recorder);
    }
  }
  void Mouse(Uint32 type, engine::Vec2 screen) {
    SDL_Event e{};
    e.type = type;
    // The window's own coordinates: top-left origin.
    int x = static_cast<int>(screen.x), y = static_cast<int>(static_cast<float>(kH) - screen.y);
    if (type == SDL_MOUSEMOTION) {
      e.motion.state = SDL_BUTTON_LMASK;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  // Drags the pointer from `from` by `by` over eight frames, as a hand would.
  void Drag(engine::Vec2 from, engine::Vec2 by) {
    Mouse(SDL_MOUSEBUTTONDOWN, from);
    Frames(1);
    for (int i = 1; i <= 8; ++i) {
      Mouse(SDL_MOUSEMOTION, from + by * (static_cast<float>(i) / 8.f));
      Frames(1);
    }
    Mouse(SDL_MOUSEBUTTONUP, from + by);
    Frames(1);
  }
  engine::Vec2 CarOnScreen(int index) {
    auto at = PuzzleProbe::CarScreenPoint(index);
    EXPECT_TRUE(at) << "car " << index << " is not on the lot";
    return at.value_or(engine::Vec2{});
  }

  testsupport::TempFolder dir{"replay"};
  std::unique_ptr<Window> window;
  std::unique_ptr<app::SessionRecorder> recorder;
};

TEST_F(RecordReplayTest, WindowSessionReplaysHeadlessToTheSameState) {
  app::Options live = PuzzleOptions(dir / "live", false);
  app::SetUpGame(live);
  window = std::make_unique<Window>();
  std::string error;
  if (!window->Open(kW, kH, "replay", error, true)) GTEST_SKIP() << "no offscreen GL ES context: " << error;
  std::ostringstream script;
  recorder = std::make_unique<app::SessionRecorder>(script);
  recorder->Begin(*live.seed, live.ads);
  app::StartGame(live);

  // Play the first level by hand: tap to start, drag both cars off the lot, collect the coins.
  Frames(180);
  Mouse(SDL_MOUSEBUTTONDOWN, {kW / 2.f, kH / 2.f});
  Frames(1);
  Mouse(SDL_MOUSEBUTTONUP, {kW / 2.f, kH / 2.f});
  Frames(90);
  Drag(CarOnScreen(0), {120, 0});
  Frames(120);
  Drag(CarOnScreen(1), {0, 120});
  Frames(240);
  nlohmann::json won = State();
  Mouse(SDL_MOUSEBUTTONDOWN, {kW / 2.f, kH / 3.f});
  Frames(1);
  Mouse(SDL_MOUSEBUTTONUP, {kW / 2.f, kH / 3.f});
  Frames(120);
  nlohmann::json shown = State();
  recorder->Finish();
  app::ShutDownGame();
  window.reset();

  // The session did something worth replaying.
  ASSERT_TRUE(won["puzzle"]["winStage"].get<bool>()) << won["puzzle"].dump();
  for (const auto& car : won["puzzle"]["cars"]) EXPECT_FALSE(car["active"].get<bool>()) << car.dump();
  EXPECT_GT(shown["prefs"].value("settings_CoinsCountID", 0), 0) << "the coins were collected";
  EXPECT_EQ(shown["puzzle"]["actualLevel"], 1) << "the next level follows";

  engine::Engine::Reset();
  app::Options replay = PuzzleOptions(dir / "replay", true);
  replay.seed.reset();  // the script brings its own
  app::SetUpGame(replay);
  std::ostringstream out, err;
  app::ScriptRunner::Hooks hooks;
  hooks.startGame = [&replay] { app::StartGame(replay); };
  app::ScriptRunner runner(hooks, out, err);
  ASSERT_EQ(runner.Run(app::ParseScript(script.str())), app::ScriptRunner::kOk) << err.str() << "\n" << script.str();
  nlohmann::json replayed = State();
  app::ShutDownGame();
  for (const char* key : {"scene", "frame", "time", "prefs", "puzzle"})
    EXPECT_EQ(replayed[key], shown[key]) << key << "\nwindow: " << shown[key].dump() << "\nreplay: " << replayed[key].dump();
}

}  // namespace
