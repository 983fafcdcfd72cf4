/*
 * Turns a footprint into the grid cells it covers and into drawing rectangles. Only the cells and
 * the picture offset depend on the angle; widths, heights and rectangles are those of the unturned
 * footprint.
 */
#include "src/puzzle/core/FieldElement.h"

#include <utility>

#include "engine/Log.h"
#include "src/puzzle/core/Placement.h"

namespace Tarnwick {

FieldElement::FieldElement(std::string texture, float horizontalOffset, float verticalOffset, GridCell size)
    : texture_(std::move(texture)), horizontalOffset_(horizontalOffset), verticalOffset_(verticalOffset), size_(size) {}

std::vector<GridCell> FieldElement::GetGridCells(GridCell currentPosition, int angle) const {
  // Angles are not wrapped: 360 or -90 is refused as well.
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) {
    engine::Log::Error("Incorect angle in GetGridCells");
    return {};
  }
  return CoveredCells(size_, currentPosition, angle);
}

Vec2 FieldElement::GetOffset(float cellSize, int angle) {
  switch (angle) {
    // The shift is in single cells whatever the footprint's size: with cells of 20, angle 180
    // gives {20, 20}.
    case 0: return {0, 0};
    case 90: return {cellSize, 0};
    case 180: return {cellSize, cellSize};
    case 270: return {0, cellSize};
    default:
      engine::Log::Error("Incorect angle in GetOffset");
      return {0, 0};
  }
}

float FieldElement::GetWidth(float cellSize) const {
  // The inset comes off both sides: 2 cells of 50 with an offset of 5 give 100 - 10 = 90.
  return static_cast<float>(size_.x) * cellSize - 2 * horizontalOffset_;
}

float FieldElement::GetHeight(float cellSize) const {
  return static_cast<float>(size_.y) * cellSize - 2 * verticalOffset_;
}

engine::Rect FieldElement::GetFullRect(float startX, float startY, float cellSize) const {
  return {startX, startY, static_cast<float>(size_.x) * cellSize, static_cast<float>(size_.y) * cellSize};
}

engine::Rect FieldElement::GetRect(float startX, float startY, float cellSize) const {
  return {startX + horizontalOffset_, startY + verticalOffset_, GetWidth(cellSize), GetHeight(cellSize)};
}

}  // namespace Tarnwick
