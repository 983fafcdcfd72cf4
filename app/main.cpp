// lotwhirl: the game. With a window by default; --headless runs the same game with no window
// and no sound device, driven by --script or for a number of --frames.
#include <CLI/CLI.hpp>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/Game.h"
#include "app/ScriptRunner.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/platform/GlRenderer.h"
#include "engine/platform/OpenAlDevice.h"
#include "engine/platform/Window.h"
#include "engine/ui/Controls.h"
#include "kit/platform/GameControllerRumble.h"

namespace {

int RunHeadless(const app::Options& options, const std::string& scriptFile, int frames) {
  app::ScriptRunner::Hooks hooks;
  hooks.startGame = [&options] { app::StartGame(options); };
  hooks.press = [](const std::string& name) { return engine::ui::PressButton(name); };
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
  app::ShutDownGame();
  return result;
}

int RunWindowed(const app::Options& options, const std::string& screenshot, int frames) {
  // The window opens at half the phone's pixel size so it fits a desktop screen.
  engine::platform::Window window;
  std::string error;
  if (!window.Open(options.screenWidth / 2, options.screenHeight / 2, "Lotwhirl", error)) {
    std::cerr << "lotwhirl: cannot open a window: " << error << "\n";
    return 1;
  }
  // The renderer joins the frame while the window's context lives; without a sound device the
  // game plays on silently.
  engine::platform::GlRenderer renderer;
  if (!renderer.Ready()) std::cerr << "lotwhirl: the renderer cannot draw: " << renderer.Error() << "\n";
  engine::Audio::SetDevice(engine::platform::OpenAlDevice::Open());
  Tarnwick::platform::InstallGameControllerRumble();
  app::StartGame(options);
  auto last = std::chrono::steady_clock::now();
  for (int i = 0; frames < 0 || i < frames; ++i) {
    if (!window.PumpEvents() || engine::Application::QuitRequested()) break;
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last).count();
    last = now;
    window.Clear();
    engine::Engine::Get().Frame(dt);
    window.Present();
  }
  // The back buffer is undefined once presented, so the last frame's state is drawn once more
  // and read before any swap.
  if (!screenshot.empty()) {
    window.Clear();
    renderer.Draw();
    if (!window.Screenshot(screenshot)) std::cerr << "lotwhirl: cannot write " << screenshot << "\n";
  }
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
  cli.add_option("--script", script, "Drive the game by the commands of this file (headless)");
  cli.add_option("--data-dir", options.dataDir, "Folder of the preference store and the store record");
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random generator");
  cli.add_option("--screen", screen, "Screen size in pixels, WxH")->capture_default_str();
  auto* memOpt = cli.add_option("--memory-mb", memory, "System memory size to report, in MB");
  cli.add_option("--start-scene", options.startScene, "Start in this scene instead of the start-up scene");
  cli.add_option("--ads", options.ads, "How the test advertising SDK answers")
      ->check(CLI::IsMember({"fill", "fail", "none"}))
      ->capture_default_str();
  cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame (windowed)");
  cli.add_option("--frames", frames, "Stop after this many frames");
  CLI11_PARSE(cli, argc, argv);

  if (!app::ParseScreen(screen, options.screenWidth, options.screenHeight)) {
    std::cerr << "lotwhirl: --screen takes WxH, for example 1080x1920, not '" << screen << "'\n";
    return 2;
  }
  if (*seedOpt) options.seed = seed;
  if (*memOpt) options.memoryMB = memory;
  if (!script.empty()) options.headless = true;

  app::SetUpGame(options);
  if (!options.startScene.empty() && !engine::Scenes::IsRegistered(options.startScene)) {
    std::cerr << "lotwhirl: no scene named '" << options.startScene << "'\n";
    return 2;
  }
  return options.headless ? RunHeadless(options, script, frames) : RunWindowed(options, screenshot, frames);
}
