// The app's scenes and their build order.
#pragma once

namespace content {

constexpr const char* kStartupScene = "Startup";
constexpr const char* kMainMenuScene = "mainmenu";
constexpr const char* kDrivingScene = "gameplay";
constexpr const char* kPuzzleScene = "Game";

// Registers every scene builder and the build list: start-up (0), "mainmenu" (1),
// "gameplay" (2), "Game" (3).
void RegisterScenes();

}  // namespace content
