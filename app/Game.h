// Start-up of the game shared by the window and the headless runner.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace app {

struct Options {
  bool headless = false;
  bool developerControls = false;  // the developer panel on the puzzle's screen
  std::filesystem::path dataDir;  // empty: the user's data folder
  std::optional<uint64_t> seed;
  int screenWidth = 1080, screenHeight = 1920;
  std::optional<int> memoryMB;
  std::string startScene;  // empty: the start-up scene
  // The driving level and garage car chosen as the menu would choose them (level 0, car 0 unless
  // given), so that a designer can open "gameplay" on any level.
  std::optional<int> drivingLevel, drivingCar;
  std::string ads = "fill";  // how the test advertising SDK answers: fill, fail, none
  std::optional<float> adLatency;  // seconds from an advert request to its answer
};

// Parses "WxH"; false when it is not two positive whole numbers.
// Larger than any phone screen; a larger size is a typing mistake, not a device.
inline constexpr int kMaxScreenSide = 16384;
bool ParseScreen(const std::string& text, int& width, int& height);

// Applies the options to the engine (data folder, preference store, seed, screen, memory) and
// registers the scenes. Call once before StartGame.
void SetUpGame(const Options& options);
// Loads the first scene.
void StartGame(const Options& options);
// Presses the button named `name` as a finger would: empty when it was pressed, otherwise why not
// (no such button, or what is in the way, naming the advert when one covers it).
std::string PressLikeAFinger(const std::string& name);
// The advert a finger touching `screen` (pixels, origin bottom-left) would meet on top ("banner",
// "rectangle", "interstitial", "rewarded video"), or empty when none is in the way.
std::string AdvertAt(float x, float y);
// Saves what must survive the process (the preference store).
void ShutDownGame();

}  // namespace app
