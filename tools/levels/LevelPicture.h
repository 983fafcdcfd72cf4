// A top view of a level as a designer's grid: row 0 at the top, each car and obstacle drawn in
// its footprint rectangle, cars numbered by their index in the level's car list.
#pragma once
#include <filesystem>
#include <string>

#include "src/puzzle/core/Level.h"

namespace levels_tool {

// Sides above this many pixels are refused: a 1000x1000 lot at 48 pixels a cell would need
// several gigabytes.
constexpr int kMaxPictureSide = 16384;

// Writes the picture as PNG; false, with the reason in *error, when the picture would be larger
// than kMaxPictureSide on a side or the file cannot be written.
bool WriteLevelPicture(const Tarnwick::Level& level, const std::filesystem::path& file, int cellSize = 48,
                       std::string* error = nullptr);

}  // namespace levels_tool
