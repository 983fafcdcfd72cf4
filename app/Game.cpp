/*
 * Turns the parsed launch options into engine state, brings up the first scene, and answers what a
 * finger would meet on the screen. SetUpGame fills the stores that later steps read: data path,
 * preferences, screen size, options and scene list. StartGame then needs those scenes registered,
 * because it loads one by name. The two touch helpers ask the live event system, so their answers
 * hold only for the moment of the call.
 */
#include "app/Game.h"

#include <charconv>

#include "content/BackAction.h"
#include "content/PuzzleScene.h"
#include "content/SaveNotice.h"
#include "content/Scenes.h"
#include "content/StartupScene.h"
#include "engine/Application.h"
#include "engine/Dump.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/ui/Controls.h"
#include "engine/ui/EventSystem.h"
#include "kit/ads/TestAdProvider.h"
#include "src/shell/MainMenu.h"
#include "src/shell/MissionSelection_CS.h"

namespace app {

// Splits at the first 'x' and needs both halves to be read to their last character. "1080x1920"
// gives 1080 and 1920, while "10x20x30" fails because "20x30" leaves "x30" unread. Width is
// written before height is tried, so a false result can still have changed it.
bool ParseScreen(const std::string& text, int& width, int& height) {
  size_t x = text.find('x');
  if (x == std::string::npos) return false;
  auto num = [](std::string_view s, int& out) {
    // A number too large for int comes back as an error code here, and a minus sign parses but
    // then fails the test for a positive value.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out > 0 && out <= kMaxScreenSide;
  };
  return num(std::string_view(text).substr(0, x), width) && num(std::string_view(text).substr(x + 1), height);
}

namespace {

// The "ui" section of the state dump: what a finger can find on the screen.
nlohmann::json UiDump() {
  nlohmann::json buttons = nlohmann::json::array();
  for (const engine::ui::ButtonOnScreen& b : engine::ui::ButtonsOnScreen())
    buttons.push_back({{"name", b.button->GetObject().Name()},
                       {"rect", {b.rect.x, b.rect.y, b.rect.width, b.rect.height}},
                       {"reachable", b.reachable}});
  return {{"buttons", std::move(buttons)}};
}

}  // namespace

void SetUpGame(const Options& options) {
  using namespace engine;
  Application::SetPersistentDataPath(options.dataDir.empty() ? Application::DefaultDataPath() : options.dataDir);
  // The store opens in the folder set just above, so the path has to come first.
  Prefs::Open(Application::PersistentDataPath());
  if (options.seed) Random::Seed(*options.seed);
  Screen::SetSize(options.screenWidth, options.screenHeight);
  // A square screen counts as portrait, since only a width greater than the height gives
  // landscape.
  Screen::SetOrientation(options.screenWidth > options.screenHeight ? ScreenOrientation::LandscapeLeft
                                                                      : ScreenOrientation::Portrait);
  if (options.memoryMB) Application::SetSystemMemoryMB(*options.memoryMB);
  Application::SetOption("ads", options.ads);
  if (options.adLatency) Application::SetOption("adLatency", std::to_string(*options.adLatency));
  // Kept after the advert options are stored, as it configures the provider from options.
  Tarnwick::Ads::TestAdProvider::ConfigureFromOptions();
  Application::SetOption("headless", options.headless ? "1" : "");
  Application::SetOption("dev", options.developerControls ? "1" : "");
  content::RegisterScenes();
  engine::Dump::AddSection("ui", &UiDump);
}

void StartGame(const Options& options) {
  // The level and car are set before the scene loads, so a scene that reads them while loading
  // finds the chosen values.
  if (options.drivingLevel) MissionSelection_CS::levelno = *options.drivingLevel;
  if (options.drivingCar) MainMenu::currentcar = *options.drivingCar;
  content::PayOwedPuzzleWin();
  std::string first = options.startScene.empty() ? engine::Scenes::NameAt(0) : options.startScene;
  engine::Scenes::LoadNow(first);
  content::InstallAdvertLayer();
  content::InstallBackAction();
  content::InstallSaveNotice();
}

std::string PressLikeAFinger(const std::string& name) {
  const engine::ui::TouchPress touch = engine::ui::PressButtonByTouch(name);
  if (touch.pressed) return {};
  if (!touch.found) return "no active, interactable button named '" + name + "'";
  if (!touch.onScreen) return "button '" + name + "' is off the screen";
  // Besides giving its own reason, this test keeps a null blocker from reaching the Name() call in
  // the last line.
  if (!touch.blocker) return "button '" + name + "' takes no touch (nothing of it is drawn to take one)";
  if (const char* advert = Tarnwick::Ads::TestAdProvider::AdvertOf(touch.blocker))
    return "button '" + name + "' is under the " + advert + " advert";
  return "button '" + name + "' is covered by '" + touch.blocker->Name() + "'";
}

std::string AdvertAt(float x, float y) {
  engine::ui::EventSystem& events = engine::ui::EventSystem::Current();
  events.Refresh();
  const char* advert = Tarnwick::Ads::TestAdProvider::AdvertOf(events.RaycastTop({x, y}));
  // A null pointer must not be turned into a std::string, so no advert becomes empty text.
  return advert ? advert : "";
}

void ShutDownGame() { engine::Prefs::Save(); }

}  // namespace app
