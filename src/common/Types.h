// Types shared by every subsystem of the game.
#pragma once
#include <cstdint>

#include "engine/Ease.h"
#include "engine/Math.h"

using engine::Color;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;
namespace Ease = engine::Ease;

// A cell of the puzzle grid, or a size in cells.
struct GridCell {
  int32_t x = 0;
  int32_t y = 0;
  constexpr GridCell() = default;
  constexpr GridCell(int32_t x_, int32_t y_) : x(x_), y(y_) {}
  constexpr bool operator==(const GridCell&) const = default;
};

// Physics layers and tags of the puzzle.
namespace Layers {
constexpr int kCars = 8;
constexpr int kObstacles = 9;
constexpr int kWorldSpaceButtons = 10;
constexpr int kTappableProps = 13;
}  // namespace Layers

namespace Tags {
constexpr const char* kWorldSpaceButton = "WorldSpaceButton";
constexpr const char* kGranny = "granny";
constexpr const char* kFloor = "Floor";
constexpr const char* kCoinsGatherPoint = "CoinsGatherPoint";
}  // namespace Tags
