#include "src/puzzle/core/Placement.h"

#include <cmath>

namespace Tarnwick {

namespace {

// Sine and cosine of the yaw, exact at right angles so that a turned footprint lands on whole
// and half cells instead of a hair beside them.
void YawSinCos(int angle, float& s, float& c) {
  switch (CanonicalAngle(angle)) {
    case 0: s = 0; c = 1; return;
    case 90: s = 1; c = 0; return;
    case 180: s = 0; c = -1; return;
    case 270: s = -1; c = 0; return;
    default: {
      const double a = static_cast<double>(angle) * (3.14159265358979323846 / 180.0);
      s = static_cast<float>(std::sin(a));
      c = static_cast<float>(std::cos(a));
    }
  }
}

}  // namespace

int CanonicalAngle(int angle) {
  switch (angle) {
    case 0: return 0;
    case 90: case -270: return 90;
    case 180: case -180: return 180;
    case 270: case -90: return 270;
    default: return -1;
  }
}

Placement PlaceElement(GridCell footprint, GridCell position, int angle, int levelHeight) {
  float s, c;
  YawSinCos(angle, s, c);
  const float w = static_cast<float>(footprint.x), h = -static_cast<float>(footprint.y);
  // Yaw a turns (vx, vz) into (vx cos a + vz sin a, -vx sin a + vz cos a).
  const Vec3 offset = Vec3{w * c + h * s, 0, -w * s + h * c} * 0.5f;

  Vec3 pos = offset + Vec3{static_cast<float>(position.x), 0, static_cast<float>(levelHeight - position.y)};
  // Compared exactly: an angle that is merely close to a right angle gets no correction.
  if (angle == 90 || angle == -270) {
    pos += Vec3{1, 0, 0};
  } else if (angle == 180 || angle == -180) {
    pos += Vec3{1, 0, -1};
  } else if (angle == 270 || angle == -90) {
    pos += Vec3{0, 0, -1};
  }
  return {pos, offset, Quat::Euler(0, static_cast<float>(angle), 0)};
}

std::vector<GridCell> CoveredCells(GridCell footprint, GridCell position, int angle) {
  std::vector<GridCell> cells;
  if (footprint.x > 0 && footprint.y > 0) cells.reserve(static_cast<size_t>(footprint.x) * static_cast<size_t>(footprint.y));
  ForEachCoveredCell(footprint, position, angle, [&](GridCell c) {
    cells.push_back(c);
    return true;
  });
  return cells;
}

// Built by appending: GCC 12 warns falsely (-Wrestrict) about "(" + std::string.
std::string CellText(GridCell c) {
  std::string text = "(";
  text += std::to_string(c.x);
  text += ',';
  text += std::to_string(c.y);
  text += ')';
  return text;
}

}  // namespace Tarnwick
