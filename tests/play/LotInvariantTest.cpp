// Random swipes on random walled lots: once every car stands still, each one sits on whole cells
// inside the lot and no two share a cell.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "src/puzzle/core/Placement.h"
#include "tests/play/PlayFixture.h"

using namespace play_test;
using engine::Engine;

namespace {

// Builds 24 lots in turn within one test, puts up to seven cars on free cells of each, swipes them
// through TryMove and waits for rest. AnchorCell and CoveredCells then turn the positions back
// into cells, so the check starts from where the cars really stand, not from where they were
// placed. The fixture's SetUp runs once for all 24 lots, which is why each one resets the engine
// itself.
class LotInvariant : public PlayTest {};

struct PlacedCar {
  MovableController* car;
  GridCell size;
  int angle;
};

// Where a standing car's anchor cell is, from its position; false when it is not on whole cells.
bool AnchorCell(const PlacedCar& p, int lotHeight, GridCell& anchor) {
  // Position minus offset is a corner of the footprint, and which corner depends on the angle. At
  // 90 degrees a corner at x = 4 belongs to anchor column 3, hence the step of one cell; z grows
  // towards the top while rows count down from it, so z = 6 on a lot 10 high is row 4.
  Vec3 corner = p.car->Position() - p.car->Offset();
  const int a = Tarnwick::CanonicalAngle(p.angle);
  if (a == 90) corner -= Vec3{1, 0, 0};
  if (a == 180) corner -= Vec3{1, 0, -1};
  if (a == 270) corner -= Vec3{0, 0, -1};
  const float x = corner.x, row = static_cast<float>(lotHeight) - corner.z;
  if (std::fabs(x - std::round(x)) > 1e-4f || std::fabs(row - std::round(row)) > 1e-4f) return false;
  anchor = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(row))};
  return true;
}

}  // namespace

TEST_F(LotInvariant, StandingCarsSitOnWholeFreeCellsInsideTheLotAfterAnySwipes) {
  std::mt19937 rng(20261223);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const char* kinds[] = {"car_1x2", "car_1x3", "truck_2x3"};
  const GridCell sizes[] = {{1, 2}, {1, 3}, {2, 3}};
  const int angles[] = {0, 90, 180, 270, -90};

  for (int lot = 0; lot < 24; ++lot) {
    Engine::Reset();
    const GridCell size{pick(4, 8), pick(4, 9)};
    const float W = static_cast<float>(size.x), H = static_cast<float>(size.y);
    // Walls just outside every side: cars bounce off the border instead of leaving.
    Wall({W / 2, 0.5f, -0.5f}, {W + 2, 1, 1});
    Wall({W / 2, 0.5f, H + 0.5f}, {W + 2, 1, 1});
    // Centre -0.5 and width 1 put the inner face exactly on x = 0; the length H + 2 reaches one
    // unit past both ends and closes the corners.
    Wall({-0.5f, 0.5f, H / 2}, {1, 1, H + 2});
    Wall({W + 0.5f, 0.5f, H / 2}, {1, 1, H + 2});

    std::set<std::pair<int, int>> taken;
    std::vector<PlacedCar> cars;
    for (int attempt = 0; attempt < 40 && cars.size() < 7; ++attempt) {
      const int k = pick(0, 2), angle = angles[pick(0, 4)];
      const GridCell at{pick(0, size.x - 1), pick(0, size.y - 1)};
      const auto cells = Tarnwick::CoveredCells(sizes[k], at, angle);
      // A car without cells would pass the loop below unchallenged, so an empty footprint is
      // refused first.
      bool free = !cells.empty();
      for (GridCell c : cells)
        free = free && c.x >= 0 && c.x < size.x && c.y >= 0 && c.y < size.y && !taken.count({c.x, c.y});
      if (!free) continue;
      for (GridCell c : cells) taken.insert({c.x, c.y});
      cars.push_back({PlaceCar(kinds[k], at, angle, size), sizes[k], angle});
    }
    // With no cars the pick below would get the range 0 to -1, which the distribution does not
    // allow.
    ASSERT_FALSE(cars.empty());

    // Swipes at random moments, on standing and on driving cars alike.
    for (int swipe = 0; swipe < 14; ++swipe) {
      // Deltas are press minus finger, so {0, -120} is a finger going up. The diagonal has a part
      // along either axis and drives lengthwise and crosswise cars alike.
      const Vec2 directions[] = {{0, -120}, {0, 120}, {120, 0}, {-120, 0}, {90, -90}};
      cars[static_cast<size_t>(pick(0, static_cast<int>(cars.size()) - 1))].car->TryMove(directions[pick(0, 4)]);
      Engine::Get().RunFrames(pick(0, 25));
    }
    ASSERT_TRUE(RunUntil(
        [&] {
          // Both flags must be down: a bump holds the car off its snapped cell, and a swipe kept
          // during it sets off when it ends.
          for (const PlacedCar& p : cars)
            if (p.car->IsMoving() || p.car->IsCollisionMovement()) return false;
          return true;
        },
        6.f))
        << "lot " << lot;

    std::set<std::pair<int, int>> occupied;
    for (const PlacedCar& p : cars) {
      GridCell anchor;
      ASSERT_TRUE(AnchorCell(p, size.y, anchor)) << "lot " << lot << ": a car stands between cells";
      for (GridCell c : Tarnwick::CoveredCells(p.size, anchor, p.angle)) {
        EXPECT_TRUE(c.x >= 0 && c.x < size.x && c.y >= 0 && c.y < size.y)
            << "lot " << lot << ": cell (" << c.x << "," << c.y << ") outside the " << size.x << "x" << size.y << " lot";
        // insert reports false for a cell already in the set, which is how a second car on it
        // shows.
        EXPECT_TRUE(occupied.insert({c.x, c.y}).second) << "lot " << lot << ": two cars on (" << c.x << "," << c.y << ")";
      }
    }
  }
}
