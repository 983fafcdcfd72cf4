// Application and device facts: data folder, URLs, quitting, memory, network, screen.
#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class NetworkReachability { NotReachable = 0, ViaCarrierDataNetwork = 1, ViaLocalAreaNetwork = 2 };
enum class ScreenOrientation { Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Application {
 public:
  static const std::filesystem::path& PersistentDataPath();
  static void SetPersistentDataPath(std::filesystem::path dir);
  // The user's data folder when no --data-dir is given: $XDG_DATA_HOME/lotwhirl or ~/.local/share/lotwhirl.
  static std::filesystem::path DefaultDataPath();

  // Every URL asked for is recorded; the window layer installs the desktop opener.
  static void OpenURL(const std::string& url);
  static const std::vector<std::string>& OpenedUrls();
  static void SetUrlOpener(std::function<void(const std::string&)> opener);

  static void Quit();
  static bool QuitRequested();

  static int SystemMemoryMB();
  static void SetSystemMemoryMB(int mb);
  static NetworkReachability Reachability();
  static void SetReachability(NetworkReachability r);

  static bool HasFocus();

  // Whether a keyboard is the player's likely input: a desktop computer rather than a phone. The
  // window layer tells; headless runs count as a desktop. Kept across resets, like the opener.
  static bool IsDesktop();
  static void SetDesktop(bool desktop);

  // Launch options that select test behaviours of outside services (for example how the test
  // advertising SDK answers); empty when not given.
  static std::string Option(const std::string& name);
  static void SetOption(const std::string& name, std::string value);

  static void Reset();
};

class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
  // Safe area in screen pixels, origin bottom-left; the whole screen unless set.
  static Rect SafeArea();
  static void SetSafeArea(Rect r);
  static ScreenOrientation Orientation();
  static void SetOrientation(ScreenOrientation o);
  static constexpr int kNeverSleep = -1;
  static int SleepTimeout();
  static void SetSleepTimeout(int t);
  static int VSyncCount();
  static void SetVSyncCount(int n);
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
};

}  // namespace engine
