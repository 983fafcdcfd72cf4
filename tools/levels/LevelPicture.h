// A top view of a level as a designer's grid: row 0 at the top, each car and obstacle drawn in
// its footprint rectangle, cars numbered by their index in the level's car list.
#pragma once
#include <filesystem>

#include "src/puzzle/core/Level.h"

namespace levels_tool {

// Writes the picture as PNG; false when the file cannot be written.
bool WriteLevelPicture(const Tarnwick::Level& level, const std::filesystem::path& file, int cellSize = 48);

}  // namespace levels_tool
