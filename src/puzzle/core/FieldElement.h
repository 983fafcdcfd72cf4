// The footprint of a car or obstacle kind: its size in cells at angle 0, the cells it covers
// when anchored and turned, and its rectangle when drawn on an authoring grid.
#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"
#include "src/common/Types.h"

namespace Tarnwick {

class FieldElement {
 public:
  FieldElement() = default;
  FieldElement(std::string texture, float horizontalOffset, float verticalOffset, GridCell size);

  // Name of the authoring-grid picture; the game itself never draws it.
  const std::string& Texture() const { return texture_; }
  float HorizontalOffset() const { return horizontalOffset_; }
  float VerticalOffset() const { return verticalOffset_; }
  GridCell Size() const { return size_; }

  // Cells covered when anchored at currentPosition and turned by angle (0, 90, 180 or 270 only;
  // anything else is logged and gives no cells). Grouped by column of the unrotated footprint.
  std::vector<GridCell> GetGridCells(GridCell currentPosition, int angle) const;
  // Where a picture turned by angle starts inside its rectangle on a grid of cellSize cells.
  static Vec2 GetOffset(float cellSize, int angle);

  float GetWidth(float cellSize) const;
  float GetHeight(float cellSize) const;
  engine::Rect GetFullRect(float startX, float startY, float cellSize) const;
  // The full rectangle inset by the horizontal and vertical offsets on each side.
  engine::Rect GetRect(float startX, float startY, float cellSize) const;

 private:
  std::string texture_;
  float horizontalOffset_ = 0;
  float verticalOffset_ = 0;
  GridCell size_{1, 1};
};

}  // namespace Tarnwick
