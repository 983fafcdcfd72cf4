#include "engine/Application.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <utility>

#include "engine/Log.h"

#if defined(__linux__)
#include <unistd.h>
#endif

namespace engine {
namespace {

int DetectMemoryMB() {
#if defined(__linux__)
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  if (pages > 0 && page > 0) return static_cast<int>(static_cast<long long>(pages) * page / (1024 * 1024));
#endif
  return 4096;
}

struct AppState {
  std::filesystem::path dataPath;
  std::vector<std::string> urls;
  std::function<void(const std::string&)> opener;
  bool quit = false;
  std::optional<int> memoryMB;
  NetworkReachability reach = NetworkReachability::ViaLocalAreaNetwork;
  int width = 1080, height = 1920;
  std::optional<Rect> safeArea;
  ScreenOrientation orientation = ScreenOrientation::Portrait;
  int sleepTimeout = -2;  // system setting
  int vsync = 1, targetFps = -1;
  std::map<std::string, std::string> options;
  bool desktop = true;
};

AppState& S() {
  static AppState s;
  return s;
}

}  // namespace

const std::filesystem::path& Application::PersistentDataPath() {
  if (S().dataPath.empty()) S().dataPath = DefaultDataPath();
  return S().dataPath;
}
void Application::SetPersistentDataPath(std::filesystem::path dir) { S().dataPath = std::move(dir); }

std::filesystem::path Application::DefaultDataPath() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "lotwhirl";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "lotwhirl";
  return std::filesystem::current_path() / "lotwhirl-data";
}

void Application::OpenURL(const std::string& url) {
  S().urls.push_back(url);
  Log::Info("Open URL: " + url);
  if (S().opener) S().opener(url);
}
const std::vector<std::string>& Application::OpenedUrls() { return S().urls; }
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) { S().opener = std::move(opener); }

std::string Application::Option(const std::string& name) {
  auto it = S().options.find(name);
  return it == S().options.end() ? std::string() : it->second;
}
void Application::SetOption(const std::string& name, std::string value) { S().options[name] = std::move(value); }

void Application::Quit() { S().quit = true; }
bool Application::QuitRequested() { return S().quit; }

int Application::SystemMemoryMB() {
  if (!S().memoryMB) S().memoryMB = DetectMemoryMB();
  return *S().memoryMB;
}
void Application::SetSystemMemoryMB(int mb) { S().memoryMB = mb; }
bool Application::IsDesktop() { return S().desktop; }
void Application::SetDesktop(bool desktop) { S().desktop = desktop; }

NetworkReachability Application::Reachability() { return S().reach; }
void Application::SetReachability(NetworkReachability r) { S().reach = r; }

void Application::Reset() {
  auto opener = std::move(S().opener);
  auto path = S().dataPath;
  auto options = S().options;
  const bool desktop = S().desktop;
  S() = AppState{};
  S().desktop = desktop;
  S().opener = std::move(opener);
  S().dataPath = path;
  S().options = std::move(options);
}

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
void Screen::SetSize(int width, int height) {
  S().width = width;
  S().height = height;
}
Rect Screen::SafeArea() {
  return S().safeArea.value_or(Rect{0, 0, static_cast<float>(S().width), static_cast<float>(S().height)});
}
void Screen::SetSafeArea(Rect r) { S().safeArea = r; }
ScreenOrientation Screen::Orientation() { return S().orientation; }
void Screen::SetOrientation(ScreenOrientation o) {
  // Turning the device to a fixed orientation turns the screen's pixel grid with it.
  bool portrait = o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
  bool landscape = o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
  if ((portrait && S().width > S().height) || (landscape && S().height > S().width)) std::swap(S().width, S().height);
  S().orientation = o;
}
int Screen::SleepTimeout() { return S().sleepTimeout; }
void Screen::SetSleepTimeout(int t) { S().sleepTimeout = t; }
int Screen::VSyncCount() { return S().vsync; }
void Screen::SetVSyncCount(int n) { S().vsync = n; }
int Screen::TargetFrameRate() { return S().targetFps; }
void Screen::SetTargetFrameRate(int fps) { S().targetFps = fps; }

}  // namespace engine
