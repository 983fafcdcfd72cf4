// lotwhirl in a browser: the web build's entry. The same game as the desktop's window, on a
// canvas: the browser's animation frame runs the frames, the page's touches and mouse are the
// window's input, saves live in the browser's storage (/data). Options come from the page's
// address (?seed=N&ads=fill|fail|none&ad-latency=S&memory-mb=N&start-scene=NAME&pref=KEY:INT...).
// The page calls the functions below for the back gesture, for saves the browser refused and for
// tests: the runner's dump (its "ui" section has the buttons' boxes) and where a puzzle car is on
// the screen.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/WindowLoop.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SaveProblems.h"
#include "engine/Scene.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/OpenAlDevice.h"
#include "engine/platform/Window.h"
#include "engine/platform/web/WebPage.h"
#include "src/puzzle/flow/PuzzleProbe.h"

namespace {

struct WebGame {
  engine::platform::Window window;
  std::unique_ptr<engine::platform::GlRenderer> renderer;
  double lastFrameMs = 0;
  bool firstFrameShown = false;
  bool backWaiting = false;  // a back press the frames have not taken yet
  std::string reply;  // the text handed to the page by the last call that returns one
};
WebGame* game = nullptr;

// Every value of an option of the page's address, as the page passed them on, in order.
std::vector<std::string> PageOptions(int argc, char** argv, const std::string& name) {
  std::vector<std::string> values;
  for (int i = 1; i + 1 < argc; i += 2)
    if (argv[i] == "--" + name) values.push_back(argv[i + 1]);
  return values;
}
// Its first value; empty when absent.
std::string PageOption(int argc, char** argv, const std::string& name) {
  std::vector<std::string> values = PageOptions(argc, argv, name);
  return values.empty() ? std::string() : values.front();
}

void Frame() {
  if (!game->window.PumpEvents() || engine::Application::QuitRequested()) {
    emscripten_cancel_main_loop();
    app::ShutDownGame();
    engine::platform::web::GameClosed();
    return;
  }
  double now = emscripten_get_now();
  float dt = game->lastFrameMs > 0 ? static_cast<float>((now - game->lastFrameMs) / 1000.0) : 1.f / 60.f;
  game->lastFrameMs = now;
  // While the page asks for the phone to be turned, nobody sees the game: it stands still (a car
  // driving on would crash unseen) and goes on from where it was once the phone is turned. A back
  // press still answers, in a frame in which no time passes.
  if (engine::platform::web::TurnAsked()) {
    if (!game->backWaiting) return;
    dt = 0;
  }
  game->backWaiting = false;
  app::LiveFrame(game->window, dt);
  game->window.Present();
  if (!game->firstFrameShown) {
    game->firstFrameShown = true;
    engine::platform::web::FirstFrameShown();
  }
}

const char* Reply(std::string text) {
  game->reply = std::move(text);
  return game->reply.c_str();
}

}  // namespace

extern "C" {

// The runner's dump (one JSON object), as `dump` in a script writes it.
EMSCRIPTEN_KEEPALIVE const char* lotwhirl_dump() { return Reply(engine::Dump::Take().dump()); }

// The browser's back gesture: the back action, as Escape and a phone's back key are.
EMSCRIPTEN_KEEPALIVE void lotwhirl_back() {
  engine::Input::QueueKey("escape", true);
  engine::Input::QueueKey("escape", false);
  game->backWaiting = true;
}

// The browser's storage refused the saves (they could not be read in, or a write back failed):
// the player is told that progress cannot be saved, as a failed save on a disk tells them.
EMSCRIPTEN_KEEPALIVE void lotwhirl_save_failed() { engine::SaveProblems::Report(); }

// Where on the screen [x, y] the puzzle car placed from entry `index` of the level stands (the
// point the runner's `car` command swipes from); null when it is not on the lot.
EMSCRIPTEN_KEEPALIVE const char* lotwhirl_car_point(int index) {
  auto point = PuzzleProbe::CarScreenPoint(index);
  return Reply(point ? nlohmann::json::array({point->x, point->y}).dump() : "null");
}

}  // extern "C"

int main(int argc, char** argv) {
  app::Options options;
  options.dataDir = "/data";
  if (auto seed = PageOption(argc, argv, "seed"); !seed.empty()) options.seed = std::strtoull(seed.c_str(), nullptr, 10);
  if (auto ads = PageOption(argc, argv, "ads"); ads == "fill" || ads == "fail" || ads == "none") options.ads = ads;
  if (auto latency = PageOption(argc, argv, "ad-latency"); !latency.empty()) options.adLatency = std::strtof(latency.c_str(), nullptr);
  if (auto memory = PageOption(argc, argv, "memory-mb"); !memory.empty()) options.memoryMB = std::atoi(memory.c_str());
  options.startScene = PageOption(argc, argv, "start-scene");

  game = new WebGame;
  std::string error;
  // The canvas's size is the page's to choose; the window takes it.
  if (!game->window.Open(720, 1280, "Lotwhirl", error)) {
    std::fprintf(stderr, "lotwhirl: cannot open the canvas: %s\n", error.c_str());
    return 1;
  }
  // A phone's browser names the same platform as a desktop's; the page's main pointer tells them
  // apart (a finger: no keyboard to show key bindings for).
  engine::Application::SetDesktop(!EM_ASM_INT({ return matchMedia('(pointer: coarse)').matches ? 1 : 0; }));
  options.screenWidth = engine::Screen::Width();
  options.screenHeight = engine::Screen::Height();
  app::SetUpGame(options);
  if (!options.startScene.empty() && !engine::Scenes::IsRegistered(options.startScene)) {
    std::fprintf(stderr, "lotwhirl: no scene named '%s'\n", options.startScene.c_str());
    options.startScene.clear();
  }
  // Preferences set from the address (pref=KEY:INT, as often as needed), as a script's
  // `pref KEY int VALUE` sets them.
  for (const std::string& pref : PageOptions(argc, argv, "pref"))
    if (size_t colon = pref.find(':'); colon != std::string::npos && colon > 0)
      engine::Prefs::SetInt(pref.substr(0, colon), std::atoi(pref.c_str() + colon + 1));
  game->renderer = std::make_unique<engine::platform::GlRenderer>();
  if (!game->renderer->Ready()) std::fprintf(stderr, "lotwhirl: the renderer cannot draw: %s\n", game->renderer->Error().c_str());
  engine::Audio::SetDevice(engine::platform::OpenAlDevice::Open());
  app::StartGame(options);
  // The browser's animation frame paces the loop; main returns and the page lives on.
  emscripten_set_main_loop(Frame, 0, false);
  return 0;
}
