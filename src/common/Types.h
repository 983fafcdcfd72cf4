// Types shared by every subsystem of the game.
#pragma once
#include <cstdint>

#include "engine/Ease.h"
#include "engine/Math.h"
#include "src/common/SceneNames.h"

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
