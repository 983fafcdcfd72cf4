#include "app/Game.h"

#include <charconv>

#include "content/BackAction.h"
#include "content/Scenes.h"
#include "content/StartupScene.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "kit/ads/TestAdProvider.h"
#include "src/shell/MainMenu.h"
#include "src/shell/MissionSelection_CS.h"

namespace app {

bool ParseScreen(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto num = [](std::string_view s, int& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out > 0;
  };
  return num(std::string_view(text).substr(0, x), width) && num(std::string_view(text).substr(x + 1), height);
}

void SetUpGame(const Options& options) {
  using namespace engine;
  Application::SetPersistentDataPath(options.dataDir.empty() ? Application::DefaultDataPath() : options.dataDir);
  Prefs::Open(Application::PersistentDataPath());
  if (options.seed) Random::Seed(*options.seed);
  Screen::SetSize(options.screenWidth, options.screenHeight);
  Screen::SetOrientation(options.screenWidth > options.screenHeight ? ScreenOrientation::LandscapeLeft
                                                                      : ScreenOrientation::Portrait);
  if (options.memoryMB) Application::SetSystemMemoryMB(*options.memoryMB);
  Application::SetOption("ads", options.ads);
  if (options.adLatency) Application::SetOption("adLatency", std::to_string(*options.adLatency));
  Tarnwick::Ads::TestAdProvider::ConfigureFromOptions();
  Application::SetOption("headless", options.headless ? "1" : "");
  content::RegisterScenes();
}

void StartGame(const Options& options) {
  if (options.drivingLevel) MissionSelection_CS::levelno = *options.drivingLevel;
  if (options.drivingCar) MainMenu::currentcar = *options.drivingCar;
  std::string first = options.startScene.empty() ? engine::Scenes::NameAt(0) : options.startScene;
  engine::Scenes::LoadNow(first);
  content::InstallAdvertLayer();
  content::InstallBackAction();
}

void ShutDownGame() { engine::Prefs::Save(); }

}  // namespace app
