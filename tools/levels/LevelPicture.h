// A top view of a level as a designer's grid: row 0 at the top, each car and obstacle drawn in
// its footprint rectangle inset by its catalogue insets, cars numbered by their index in the
// level's car list.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "src/puzzle/core/Level.h"

namespace levels_tool {

// A picture is kept within kMaxPictureSide pixels a side (about 50 MB of pixels, and as much
// again while it is encoded): a large lot is drawn with smaller cells, down to kMinPictureCell.
constexpr int kMaxPictureSide = 4096;
constexpr int kMinPictureCell = 8;

// The cell size a picture of the level is drawn with when cellSize is asked for: cellSize, or
// less to stay within kMaxPictureSide; 0 when the lot is too large even for the smallest cells.
int PictureCell(const Tarnwick::Level& level, int cellSize);

// Writes the picture as PNG, row 0 at the top, with grid coordinates in the border and patrol
// paths drawn over the lot; false, with the reason in *error, when the lot is too large for a
// picture or the file cannot be written. *cellUsed receives the cell size drawn with.
bool WriteLevelPicture(const Tarnwick::Level& level, const std::filesystem::path& file, int cellSize = 48,
                       std::string* error = nullptr, int* cellUsed = nullptr);

// One level of a curve: its fewest swipes, partway swipes and depth, and its move budget (0: none).
struct CurvePoint {
  int fewest = 0, partway = 0, depth = 0, budget = 0;
};

// Draws the curve of a level list as PNG: three bands, fewest swipes (with each boss's budget as
// a tick above its bar), depth, and partway swipes, one column per level, each band with its
// largest value written at its left; false, with the reason in *error, when it cannot be written.
bool WriteCurvePicture(const std::vector<CurvePoint>& points, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace levels_tool
