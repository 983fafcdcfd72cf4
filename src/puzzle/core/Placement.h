// Grid-to-world mapping of the lot: where a placed car or obstacle stands and how it is turned.
// One cell is one world unit; grid column x spans world x..x+1 and grid row y spans world z
// L-y-1..L-y for a lot of L rows, so row 0 is the far edge.
#pragma once
#include <string>
#include <vector>

#include "src/common/Types.h"

namespace Tarnwick {

struct Placement {
  Vec3 position;  // centre of the covered cells on the ground (for right angles)
  Vec3 offset;    // half of the footprint vector (w, 0, -h) turned by the yaw
  Quat rotation;  // yaw `angle` about +y
};

// Places an element of `footprint` anchored at grid cell `position`, turned by `angle` degrees,
// in a lot of `levelHeight` rows. Any angle turns the element; only 90/-270, 180/-180 and
// 270/-90 get the correction that keeps the anchor cell covered.
Placement PlaceElement(GridCell footprint, GridCell position, int angle, int levelHeight);

// The angle as one of 0, 90, 180, 270 when it is a placement angle (-90 is 270, -180 is 180,
// -270 is 90); -1 for any other value.
int CanonicalAngle(int angle);

// Calls visit(cell) for each cell a placement covers, in the order of CoveredCells, until visit
// returns false. The anchor cell comes first.
template <class Visit>
void ForEachCoveredCell(GridCell footprint, GridCell position, int angle, Visit visit) {
  const int a = CanonicalAngle(angle);
  if (a < 0) return;
  const int X = position.x, Y = position.y;
  for (int i = 0; i < footprint.x; ++i) {
    for (int j = 0; j < footprint.y; ++j) {
      const GridCell cell = a == 0 ? GridCell{X + i, Y + j}
                            : a == 90 ? GridCell{X - j, Y + i}
                            : a == 180 ? GridCell{X - i, Y - j}
                                       : GridCell{X + j, Y - i};
      if (!visit(cell)) return;
    }
  }
}

// The cells a placement covers, with negative angles taken like their positive equivalents;
// empty for an angle that is not a right angle or a footprint with a side below 1.
std::vector<GridCell> CoveredCells(GridCell footprint, GridCell position, int angle);

// A cell as designers read it in messages: "(4,1)".
std::string CellText(GridCell c);

}  // namespace Tarnwick
