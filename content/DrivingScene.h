// The driving scene "gameplay" and the driving levels it is built from.
#pragma once
#include <filesystem>

namespace content {

// Registers the scene builder of "gameplay".
void RegisterDrivingScene();

// The number of driving levels in the levels file; 0 (with the reason in the log) when it
// cannot be read.
int DrivingLevelCount();

// The levels file the scene is built from: assets/driving/levels.json unless set (tests, tools).
void SetDrivingLevelsFile(std::filesystem::path file);
std::filesystem::path DrivingLevelsFile();

}  // namespace content
