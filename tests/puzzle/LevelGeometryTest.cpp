// Footprints on the lot: covered cells, world placement, drawing rectangles, catalogue lookups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "src/common/ColorPack.h"
#include "src/puzzle/core/FieldElement.h"
#include "src/puzzle/core/LevelDatabase.h"
#include "src/puzzle/core/Placement.h"
#include "src/store/CarSkinProduct.h"
#include "src/store/EnvironmentSkinProduct.h"
#include "src/store/StoreController.h"
#include "tests/support/TempFolder.h"

using Tarnwick::FieldElement;
using Tarnwick::PlaceElement;

namespace {

// Every test starts from a reset engine, as several of them expect the log to be empty or to hold
// a particular message.
class LevelGeometry : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Reset(); }
};

// Compares with a tolerance, since turned vectors come from sines and cosines and need not hit the
// exact value.
void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// One row of the lot table. levelHeight is needed because rows count down the lot while world z
// counts up: row y lies between z = levelHeight - y - 1 and levelHeight - y.
struct PlacementCase {
  GridCell footprint, position;
  int angle, levelHeight;
  std::vector<GridCell> cells;  // in GetGridCells order, for the positive form of the angle
  Vec3 centre;
};

}  // namespace

TEST_F(LevelGeometry, PlacementAndCoveredCellsAgreeWithTheLotTable) {
  // Example: the 1x2 car at (3,4), turned by 90 in 10 rows, covers (3,4) and (2,4). Their centres
  // have x 3.5 and 2.5, so the middle is x = 3, and z is 10 - 4 - 0.5 = 5.5.
  const PlacementCase cases[] = {
      // A 1x1 element covers its anchor at every angle and stands on that cell's centre.
      {{1, 1}, {2, 3}, 0, 5, {{2, 3}}, {2.5f, 0, 1.5f}},
      {{1, 1}, {2, 3}, 90, 5, {{2, 3}}, {2.5f, 0, 1.5f}},
      {{1, 1}, {2, 3}, 180, 5, {{2, 3}}, {2.5f, 0, 1.5f}},
      {{1, 1}, {2, 3}, 270, 5, {{2, 3}}, {2.5f, 0, 1.5f}},
      {{1, 1}, {2, 3}, -90, 5, {{2, 3}}, {2.5f, 0, 1.5f}},
      {{1, 1}, {2, 3}, -180, 5, {{2, 3}}, {2.5f, 0, 1.5f}},
      {{1, 1}, {2, 3}, -270, 5, {{2, 3}}, {2.5f, 0, 1.5f}},
      // The 1x2 car at (3,4) in a lot of 10 rows.
      {{1, 2}, {3, 4}, 0, 10, {{3, 4}, {3, 5}}, {3.5f, 0, 5}},
      {{1, 2}, {3, 4}, 90, 10, {{3, 4}, {2, 4}}, {3, 0, 5.5f}},
      {{1, 2}, {3, 4}, 180, 10, {{3, 4}, {3, 3}}, {3.5f, 0, 6}},
      {{1, 2}, {3, 4}, 270, 10, {{3, 4}, {4, 4}}, {4, 0, 5.5f}},
      {{1, 2}, {3, 4}, -90, 10, {{3, 4}, {4, 4}}, {4, 0, 5.5f}},
      {{1, 2}, {3, 4}, -270, 10, {{3, 4}, {2, 4}}, {3, 0, 5.5f}},
      // Both sides above one: cells come out one unrotated column (i) after another.
      {{2, 3}, {5, 5}, 90, 8, {{5, 5}, {4, 5}, {3, 5}, {5, 6}, {4, 6}, {3, 6}}, {4.5f, 0, 2}},
      {{2, 3}, {5, 5}, 180, 8, {{5, 5}, {5, 4}, {5, 3}, {4, 5}, {4, 4}, {4, 3}}, {5, 0, 3.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.footprint.x << "x" << c.footprint.y << " at (" << c.position.x << ","
                                      << c.position.y << ") angle " << c.angle);
    const auto placement = PlaceElement(c.footprint, c.position, c.angle, c.levelHeight);
    ExpectNear(placement.position, c.centre);

    // The centre is the middle of the covered cells (cell (x, y) spans x..x+1, L-y-1..L-y).
    const auto covered = Tarnwick::CoveredCells(c.footprint, c.position, c.angle);
    // Compares whole vectors, so the order of the cells counts as well: the anchor comes first.
    EXPECT_EQ(covered, c.cells);
    Vec3 mean;
    // Works the centre out a second time from the cells alone, so placement and coverage are
    // checked against each other and not just against the table.
    for (GridCell cell : covered)
      mean += Vec3{cell.x + 0.5f, 0, static_cast<float>(c.levelHeight - cell.y) - 0.5f} / static_cast<float>(covered.size());
    ExpectNear(placement.position, mean);

    // The record faces its yaw: yaw a faces (sin a, 0, cos a).
    const float a = static_cast<float>(c.angle) * engine::kDeg2Rad;
    ExpectNear(placement.rotation * Vec3::Forward(), {std::sin(a), 0, std::cos(a)});

    FieldElement footprint("", 0, 0, c.footprint);
    // GetGridCells takes only 0, 90, 180 and 270; a negative angle would log an error and break
    // the empty-log check at the end. CoveredCells accepts the negative forms, so it runs for
    // every row.
    if (c.angle >= 0) {
      EXPECT_EQ(footprint.GetGridCells(c.position, c.angle), c.cells);
    }
  }
  EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(LevelGeometry, OffsetIsHalfTheTurnedFootprint) {
  // (1, 0, -2) turned by 90 degrees is (-2, 0, -1): +x turns to -z.
  ExpectNear(PlaceElement({1, 2}, {3, 4}, 90, 10).offset, {-1, 0, -0.5f});
  // Without a turn the offset is simply half of (1, 0, -2).
  ExpectNear(PlaceElement({1, 2}, {3, 4}, 0, 10).offset, {0.5f, 0, -1});
  // -90 and 270 are the same turn, so offset, position and facing must agree. The rotations are
  // compared by where they send +x.
  const auto plus = PlaceElement({2, 3}, {1, 1}, 270, 6), minus = PlaceElement({2, 3}, {1, 1}, -90, 6);
  ExpectNear(minus.offset, plus.offset);
  ExpectNear(minus.position, plus.position);
  ExpectNear(minus.rotation * Vec3::Right(), plus.rotation * Vec3::Right());
}

TEST_F(LevelGeometry, OtherAnglesTurnWithoutCorrectionAndCoverNothing) {
  // At right angles a correction keeps the anchor covered: for this car at 90, the offset (-1, 0,
  // -0.5) plus the corner (3, 0, 6) gives x = 2, and one more cell brings it to 3. At 45 degrees
  // nothing is added, so the position is just offset plus corner.
  const auto placement = PlaceElement({1, 2}, {3, 4}, 45, 10);
  ExpectNear(placement.position, placement.offset + Vec3{3, 0, 6});
  ExpectNear(placement.offset, engine::RotateYaw({1, 0, -2}, 45) * 0.5f);
  const float s = std::sqrt(0.5f);
  ExpectNear(placement.rotation * Vec3::Forward(), {s, 0, s});
  // Close to a right angle is not a right angle.
  ExpectNear(PlaceElement({1, 1}, {0, 0}, 89, 4).position, PlaceElement({1, 1}, {0, 0}, 89, 4).offset + Vec3{0, 0, 4});

  FieldElement car("", 0, 0, {1, 2});
  // Negative right angles are refused here although CoveredCells takes them, and 360 is not folded
  // back to 0.
  for (int angle : {45, -90, -180, -270, 360, 1}) {
    // Cleared for each angle, or the message of an earlier one would satisfy the check for the
    // next.
    engine::Log::Clear();
    EXPECT_TRUE(car.GetGridCells({3, 4}, angle).empty()) << angle;
    EXPECT_TRUE(engine::Log::Contains("Incorect angle in GetGridCells")) << angle;
  }
  EXPECT_TRUE(Tarnwick::CoveredCells({1, 2}, {3, 4}, 45).empty());
}

TEST_F(LevelGeometry, FootprintWithoutAreaCoversNothing) {
  // Zero or negative on either side gives an empty result. Unlike a wrong angle it is no error, so
  // the log must stay empty.
  for (GridCell size : {GridCell{0, 2}, GridCell{2, 0}, GridCell{-1, 3}}) {
    EXPECT_TRUE(FieldElement("", 0, 0, size).GetGridCells({1, 1}, 0).empty());
    EXPECT_TRUE(Tarnwick::CoveredCells(size, {1, 1}, 90).empty());
  }
  EXPECT_TRUE(engine::Log::Lines().empty());
}

TEST_F(LevelGeometry, DrawingOffsetsAndRectangles) {
  EXPECT_EQ(FieldElement::GetOffset(32, 0), Vec2(0, 0));
  // The offset moves the pivot of the turned drawing by a full cell: along x at 90, along both
  // axes at 180, along y at 270.
  EXPECT_EQ(FieldElement::GetOffset(32, 90), Vec2(32, 0));
  EXPECT_EQ(FieldElement::GetOffset(32, 180), Vec2(32, 32));
  EXPECT_EQ(FieldElement::GetOffset(32, 270), Vec2(0, 32));
  // Has to come before the -90 call, which falls back to a zero offset and writes to the log.
  EXPECT_TRUE(engine::Log::Lines().empty());
  EXPECT_EQ(FieldElement::GetOffset(32, -90), Vec2(0, 0));
  EXPECT_TRUE(engine::Log::Contains("Incorect angle in GetOffset"));

  // Margins are 2 across and 3 down, taken off both sides. With cells of 10 the 1x3 footprint is
  // 10 by 30, which leaves 10 - 2 * 2 = 6 by 30 - 2 * 3 = 24, and the inner rectangle starts at (5
  // + 2, 7 + 3).
  FieldElement truck("truck", 2, 3, {1, 3});
  EXPECT_EQ(truck.Texture(), "truck");
  EXPECT_FLOAT_EQ(truck.GetWidth(10), 6);
  EXPECT_FLOAT_EQ(truck.GetHeight(10), 24);
  EXPECT_EQ(truck.GetFullRect(5, 7, 10), (engine::Rect{5, 7, 10, 30}));
  EXPECT_EQ(truck.GetRect(5, 7, 10), (engine::Rect{7, 10, 6, 24}));
}

TEST_F(LevelGeometry, DatabaseLookupsOutOfRangeGiveNothing) {
  auto car = std::make_shared<const MovableObject>("car_1x2", 0, FieldElement("", 0, 0, {1, 2}));
  auto cone = std::make_shared<const Obstacle>("cone_1x1", 0, FieldElement("", 0, 0, {1, 1}));
  Tarnwick::LevelDatabase db({car}, {cone});
  db.AddLevel(std::make_unique<Tarnwick::Level>());
  // With a single level only index 0 is valid, so -1 and the count itself test both edges of the
  // range.
  ASSERT_EQ(db.LevelsCount(), 1);
  EXPECT_NE(db.GetLevel(0), nullptr);
  EXPECT_EQ(db.GetLevel(0)->Size(), GridCell(15, 15));  // a new level starts at 15x15
  EXPECT_EQ(db.GetLevel(-1), nullptr);
  EXPECT_EQ(db.GetLevel(db.LevelsCount()), nullptr);
  // The lookup hands out the catalogue's own object, not a copy, hence the pointer comparison.
  EXPECT_EQ(db.GetMovableObject(0), car.get());
  EXPECT_EQ(db.GetMovableObject(1), nullptr);
  EXPECT_EQ(db.GetObstacle(-1), nullptr);
  EXPECT_EQ(db.FindObstacle("cone_1x1"), cone);
  // Obstacles are searched on their own: a key that exists only among the cars is not found.
  EXPECT_EQ(db.FindObstacle("car_1x2"), nullptr);
}

TEST_F(LevelGeometry, TemplatesComeFromTheSelectedSkinAtEveryCall) {
  using namespace Tarnwick;
  const testsupport::TempFolder folder("level-templates");
  engine::Application::SetPersistentDataPath(folder);
  const engine::Template car12{"car_1x2", nullptr}, car13{"car_1x3", nullptr}, racer{"racer", nullptr},
      cone{"cone", nullptr};
  // Products 3 and 7 are the defaults of their kinds; 4 is a car skin that has to be selected.
  auto fields = [](int id, StoreProductType type) {
    StoreProduct::Fields f;
    f.id = id;
    f.type = type;
    f.isDefault = id == 3 || id == 7;
    return f;
  };
  auto database = std::make_shared<StoreDatabase>(
      std::vector<std::shared_ptr<StoreProduct>>{
          std::make_shared<CarSkinProduct>(fields(3, StoreProductType::CharacterSkin), std::vector{car12, car13}),
          std::make_shared<CarSkinProduct>(fields(4, StoreProductType::CharacterSkin), std::vector{racer}),
          std::make_shared<EnvironmentSkinProduct>(fields(7, StoreProductType::EnvironmentSkin), std::nullopt,
                                                   std::vector{cone})},
      500, 1000, 100);

  // The second argument picks the template within a skin: truck uses entry 1 and small entry 0 of
  // the selected car skin, cone1 entry 0 and wall entry 1 of the environment skin.
  const MovableObject truck("car_1x3", 1, FieldElement("", 0, 0, {1, 3})), small("car_1x2", 0, FieldElement("", 0, 0, {1, 2}));
  const Obstacle cone1("cone_1x1", 0, FieldElement("", 0, 0, {1, 1})), wall("wall_1x2", 1, FieldElement("", 0, 0, {1, 2}));
  EXPECT_EQ(truck.Template(), nullptr);  // no store yet

  engine::SceneObject::Create("Store")->AddComponent<StoreController>(database);
  StoreController::SetSelectedProductSkinID(StoreProductType::CharacterSkin, 3);
  StoreController::SetSelectedProductSkinID(StoreProductType::EnvironmentSkin, 7);
  ASSERT_NE(truck.Template(), nullptr);
  EXPECT_EQ(truck.Template()->key, "car_1x3");
  EXPECT_EQ(small.Template()->key, "car_1x2");
  EXPECT_EQ(cone1.Template()->key, "cone");
  EXPECT_EQ(wall.Template(), nullptr);  // shopIndex past the skin's templates

  // The same objects now answer differently, so a template must not be remembered across a change
  // of skin. Skin 4 holds one template, which serves index 0 and leaves the truck at index 1 with
  // none.
  StoreController::SetSelectedProductSkinID(StoreProductType::CharacterSkin, 4);
  EXPECT_EQ(small.Template()->key, "racer");
  EXPECT_EQ(truck.Template(), nullptr);
  // A selection the catalogue does not know falls back to a product of the wrong kind: no template.
  StoreController::SetSelectedProductSkinID(StoreProductType::EnvironmentSkin, 99);
  EXPECT_EQ(cone1.Template(), nullptr);

  // Resets while the temporary folder still exists, as the local variables are destroyed only when
  // the test returns.
  engine::Engine::Reset();
}

TEST_F(LevelGeometry, RandomBodyColourComesFromThePack) {
  const std::vector<Color> colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ColorPack pack(colors);
  // A fixed seed makes the draws repeatable, so the count check below cannot fail by chance from
  // one run to the next.
  engine::Random::Seed(7);
  std::vector<int> seen(colors.size());
  for (int i = 0; i < 300; ++i) {
    const Color c = pack.GetRandomBodyColor();
    auto it = std::find(colors.begin(), colors.end(), c);
    ASSERT_NE(it, colors.end());
    ++seen[size_t(it - colors.begin())];
  }
  // 300 draws over three colours average 100 each; more than 60 leaves room for scatter but
  // catches a colour that is hardly drawn.
  for (int n : seen) EXPECT_GT(n, 60);
  EXPECT_EQ(ColorPack().GetRandomBodyColor(), Color::White());
}

// A car's colour follows its index in the lot's list alone: no random draw, so a replay or a
// recording paints every car as before, and cars listed together differ.
TEST_F(LevelGeometry, BodyColourByCarIndexTakesTheColoursInTurn) {
  const std::vector<Color> colors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const ColorPack pack(colors);
  // Seeding differently before each pass is the point: a hidden random draw would be likely to
  // change some of the nine colours.
  engine::Random::Seed(1);
  std::vector<Color> first;
  for (size_t i = 0; i < 9; ++i) first.push_back(pack.BodyColorOf(i, Color::White()));
  engine::Random::Seed(2);
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(pack.BodyColorOf(i, Color::White()), first[i]) << "car " << i;
  // Any three neighbours must differ, which with three colours means each appears once. The bound
  // i + 2 keeps the last read inside the nine entries.
  for (size_t i = 0; i + 2 < first.size(); ++i) {
    EXPECT_NE(first[i], first[i + 1]);
    EXPECT_NE(first[i], first[i + 2]);
  }
  EXPECT_EQ(ColorPack().BodyColorOf(4, Color::Black()), Color::Black()) << "an empty pack leaves the car its own colour";
}
