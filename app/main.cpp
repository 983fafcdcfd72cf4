// lotwhirl: the game. With a window by default; --headless runs the same game with no window
// and no sound device, driven by --script or for a number of --frames; --render gives such a
// run a hidden window so its screenshots are real. --record writes a windowed session as a script.
#include <CLI/CLI.hpp>

#include <SDL.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "app/SessionRecorder.h"
#include "app/WindowLoop.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/OpenAlDevice.h"
#include "engine/platform/Window.h"
#include "engine/ui/Controls.h"
#include "kit/platform/GameControllerRumble.h"

namespace {

using engine::platform::GlRenderer;
using engine::platform::Window;

// Draws the current state into the window's back buffer and writes it as a PNG.
bool WriteFrame(Window& window, GlRenderer& renderer, const std::string& file) {
  window.Follow();
  renderer.Draw();
  if (!window.Screenshot(file)) std::cerr << "lotwhirl: cannot write " << file << "\n";
  return true;
}

// A window for pictures of a run that is otherwise headless: hidden, at the screen's own
// size, drawing only when a picture is asked for.
struct RenderTarget {
  Window window;
  std::unique_ptr<GlRenderer> renderer;

  bool Open() {
    std::string error;
    if (!window.Open(engine::Screen::Width(), engine::Screen::Height(), "Lotwhirl", error, true)) {
      std::cerr << "lotwhirl: cannot open a window to render: " << error << "; pictures are skipped\n";
      return false;
    }
    renderer = std::make_unique<GlRenderer>();
    if (!renderer->Ready()) {
      std::cerr << "lotwhirl: the renderer cannot draw: " << renderer->Error() << "; pictures are skipped\n";
      renderer.reset();
      return false;
    }
    renderer->SetDrawEachFrame(false);
    return true;
  }
  bool Shot(const std::string& file) { return renderer && WriteFrame(window, *renderer, file); }
};

int RunHeadless(const app::Options& options, const std::string& scriptFile, int frames, bool render,
                const std::string& screenshot) {
  RenderTarget target;
  if ((render || !screenshot.empty()) && !target.Open()) render = false;
  app::ScriptRunner::Hooks hooks;
  hooks.startGame = [&options] { app::StartGame(options); };
  hooks.press = &app::PressLikeAFinger;
  hooks.screenshot = [&target](const std::string& file) { return target.Shot(file); };
  int result = 0;
  if (!scriptFile.empty()) {
    std::ifstream in(scriptFile);
    if (!in) {
      std::cerr << "lotwhirl: cannot read script " << scriptFile << "\n";
      return 2;
    }
    std::stringstream text;
    text << in.rdbuf();
    app::ScriptRunner runner(hooks, std::cout, std::cerr);
    result = runner.Run(app::ParseScript(text.str()));
  } else {
    app::StartGame(options);
    for (int i = 0; (frames < 0 || i < frames) && !engine::Application::QuitRequested(); ++i)
      engine::Engine::Get().Frame(app::ScriptRunner::kFrame);
  }
  if (!screenshot.empty()) target.Shot(screenshot);
  app::ShutDownGame();
  return result;
}

int RunWindowed(const app::Options& options, const std::string& screenshot, int frames, const std::string& recordFile,
                int safeInset) {
  // The window opens at half the phone's pixel size so it fits a desktop screen.
  Window window;
  std::string error;
  if (!window.Open(options.screenWidth / 2, options.screenHeight / 2, "Lotwhirl", error)) {
    std::cerr << "lotwhirl: cannot open a window: " << error << "\n";
    return 1;
  }
  window.SetSafeInset(safeInset);
  // The renderer joins the frame while the window's context lives; without a sound device the
  // game plays on silently.
  GlRenderer renderer;
  if (!renderer.Ready()) std::cerr << "lotwhirl: the renderer cannot draw: " << renderer.Error() << "\n";
  engine::Audio::SetDevice(engine::platform::OpenAlDevice::Open());
  Tarnwick::platform::InstallGameControllerRumble();

  // A recorded session runs whole frames of the runner's length, one input change a frame, so
  // its script replays frame for frame.
  std::ofstream recordOut;
  std::unique_ptr<app::SessionRecorder> recorder;
  if (!recordFile.empty()) {
    recordOut.open(recordFile, std::ios::trunc);
    if (!recordOut) {
      std::cerr << "lotwhirl: cannot write the recording " << recordFile << "\n";
      return 2;
    }
    uint64_t seed = options.seed ? *options.seed : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    engine::Random::Seed(seed);
    recorder = std::make_unique<app::SessionRecorder>(recordOut);
    if (!options.startScene.empty())
      recordOut << "# started in the scene " << options.startScene << ": replay with --start-scene " << options.startScene << "\n";
    recorder->Begin(seed, options.ads);
  }

  app::StartGame(options);
  auto last = std::chrono::steady_clock::now();
  for (int i = 0; frames < 0 || i < frames; ++i) {
    if (!window.PumpEvents() || engine::Application::QuitRequested()) break;
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    if (recorder)
      app::RecordedFrame(window, *recorder);
    else
      app::LiveFrame(window, dt);
    // The back buffer is undefined once presented: the last frame is read before its swap.
    if (!screenshot.empty() && i + 1 == frames) WriteFrame(window, renderer, screenshot);
    window.Present();
    // The first picture stays up while the renderer gets its programs, sprites and glyphs ready,
    // so the menu and the puzzle open without a stall.
    if (i == 0 && frames != 1) renderer.WarmUp();
    // Without vsync a target frame rate, when set, caps the loop.
    int fps = engine::Screen::TargetFrameRate();
    if (engine::Screen::VSyncCount() == 0 && fps > 0) {
      auto due = now + std::chrono::duration<double>(1.0 / fps);
      auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
      if (wait.count() > 0) SDL_Delay(static_cast<Uint32>(wait.count()));
    }
  }
  // A session closed before its last frame still leaves its picture.
  if (!screenshot.empty() && frames < 0) WriteFrame(window, renderer, screenshot);
  if (recorder) recorder->Finish();
  app::ShutDownGame();
  Tarnwick::platform::RemoveGameControllerRumble();
  engine::Audio::SetDevice(nullptr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Lotwhirl, a car-parking game"};
  app::Options options;
  std::string script, screen = "1080x1920", screenshot;
  uint64_t seed = 0;
  int memory = 0, frames = -1;
  cli.add_flag("--headless", options.headless, "Run with no window and no sound device");
  cli.add_flag("--dev", options.developerControls, "Show the developer panel (level skipping, progress wipe)");
  cli.add_option("--script", script, "Drive the game by the commands of this file (headless)");
  cli.add_option("--data-dir", options.dataDir, "Folder of the preference store and the store record");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator");
  cli.add_option("--screen", screen, "Screen size in pixels, WxH")->capture_default_str();
  auto* memOpt = cli.add_option("--memory-mb", memory, "System memory size to report, in MB");
  cli.add_option("--start-scene", options.startScene, "Start in this scene instead of the start-up scene");
  cli.add_option("--level", options.drivingLevel, "The driving level to play, from 0 (with --start-scene gameplay)");
  cli.add_option("--car", options.drivingCar, "The garage car to drive, from 0 (with --start-scene gameplay)");
  cli.add_option("--ads", options.ads, "How the test advertising SDK answers")
      ->check(CLI::IsMember({"fill", "fail", "none"}))
      ->capture_default_str();
  bool render = false;
  std::string record;
  int safeInset = 0;
  float adLatency = 0;
  auto* latencyOpt = cli.add_option("--ad-latency", adLatency, "Seconds the test advertising SDK takes to answer a request")
                         ->check(CLI::Range(0.f, 3600.f));
  cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame");
  cli.add_flag("--render", render, "Headless runs: draw into a hidden window so that screenshots are real");
  cli.add_option("--record", record, "Write the session played in the window as a runner script");
  cli.add_option("--safe-inset", safeInset, "Simulate a phone notch of this many pixels outside the safe area")
      ->check(CLI::Range(0, 4096));
  cli.add_option("--frames", frames, "Stop after this many frames");
  CLI11_PARSE(cli, argc, argv);

  if (!app::ParseScreen(screen, options.screenWidth, options.screenHeight)) {
    std::cerr << "lotwhirl: --screen takes WxH, for example 1080x1920, not '" << screen << "'\n";
    return 2;
  }
  if (*seedOpt) options.seed = seed;
  if (*memOpt) options.memoryMB = memory;
  if (*latencyOpt) options.adLatency = adLatency;
  if (!script.empty()) options.headless = true;

  app::SetUpGame(options);
  if (!options.startScene.empty() && !engine::Scenes::IsRegistered(options.startScene)) {
    std::cerr << "lotwhirl: no scene named '" << options.startScene << "'\n";
    return 2;
  }
  if (options.headless && !record.empty()) {
    std::cerr << "lotwhirl: --record records a session played in the window; it does not go with --headless or --script\n";
    return 2;
  }
  return options.headless ? RunHeadless(options, script, frames, render, screenshot)
                          : RunWindowed(options, screenshot, frames, record, safeInset);
}
