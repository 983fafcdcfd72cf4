// The puzzle section of the state dump: the cells every car and obstacle stands on now, read back
// from where its object is.
#include "src/puzzle/flow/PuzzleProbe.h"
#include "tests/support/PuzzleSceneFixture.h"

namespace {

using nlohmann::json;
using puzzle_scene::PuzzleSceneTest;

class PuzzleDump : public PuzzleSceneTest {};

TEST_F(PuzzleDump, EveryEntryReportsTheCellsItCoversAtAnyAngle) {
  // Each entry gives a kind, a cell and an angle. The four cars take one quarter turn each, so
  // every direction of the long side is covered.
  AddLevel({6, 8},
           {{"car_1x2", {0, 0}, 0}, {"car_1x2", {2, 1}, 90}, {"car_1x3", {5, 3}, 180}, {"truck_2x3", {3, 7}, 270}},
           {{"barrier_1x2", {0, 5}, -90}, {"cone_1x1", {4, 0}, 0}});
  Start();
  EXPECT_EQ(PuzzleProbe::Dump()["cars"][0]["active"], false) << "nothing placed on the start screen";
  Play();
  const json d = PuzzleProbe::Dump();
  // The first cell is the one the level gives, and the rest follow from the angle. The 1x2 car at
  // (2,1) turned by 90 reaches toward smaller x, to (1,1); the 1x3 at 180 runs toward smaller y.
  // Arrays compare in order, so the order of the cells is checked too.
  const json expectedCars = json::array({
      json::array({{0, 0}, {0, 1}}),
      json::array({{2, 1}, {1, 1}}),
      json::array({{5, 3}, {5, 2}, {5, 1}}),
      json::array({{3, 7}, {4, 7}, {5, 7}, {3, 6}, {4, 6}, {5, 6}}),
  });
  ASSERT_EQ(d["cars"].size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const json& car = d["cars"][i];
    EXPECT_EQ(car["index"], i);
    EXPECT_EQ(car["cells"], expectedCars[i]) << "car " << i;
    EXPECT_EQ(car["cell"], expectedCars[i][0]);
    EXPECT_EQ(car["active"], true);
    EXPECT_EQ(car["moving"], false);
  }
  EXPECT_EQ(d["cars"][3]["kind"], "truck_2x3");
  EXPECT_EQ(d["cars"][1]["yaw"].get<float>(), 90.f);
  EXPECT_EQ(d["obstacles"][0]["cells"], json::array({{0, 5}, {1, 5}})) << "-90 covers what 270 does";
  EXPECT_EQ(d["obstacles"][1]["kind"], "cone_1x1");
  EXPECT_EQ(d["levelSize"], json::array({6, 8}));
  EXPECT_EQ(d["startStage"], false);
  EXPECT_EQ(d["inputEnabled"], true);
}

TEST_F(PuzzleDump, ACarKeepsItsEntryAfterItMovedAndAfterItLeft) {
  // Entry 0 drives down until the cone stops it; entry 1 leaves through the top.
  AddLevel({4, 8}, {{"car_1x2", {0, 0}}, {"car_1x2", {2, 2}}}, {{"cone_1x1", {0, 6}}});
  Start();
  Play();
  auto cars = ListedCars();
  // A positive y drives toward larger y. The car starts on rows 0 and 1 and stops on 4 and 5, just
  // short of the cone on row 6.
  cars[0]->TryMove({0, 100});
  cars[1]->TryMove({0, -100});
  RunSeconds(5);
  const json d = PuzzleProbe::Dump();
  EXPECT_EQ(d["cars"][0]["cells"], json::array({{0, 4}, {0, 5}})) << "stopped next to the cone";
  EXPECT_EQ(d["cars"][0]["active"], true);
  // The car that left keeps its place in the list, so an index means the same car in every dump.
  EXPECT_EQ(d["cars"][1]["index"], 1);
  EXPECT_EQ(d["cars"][1]["active"], false) << "left the lot";
  EXPECT_EQ(d["cars"][1]["finishing"], false);
  // A car that has left has no screen point, and an index past the end gives the same empty
  // answer.
  EXPECT_FALSE(PuzzleProbe::CarScreenPoint(1).has_value());
  EXPECT_TRUE(PuzzleProbe::CarScreenPoint(0).has_value());
  EXPECT_FALSE(PuzzleProbe::CarScreenPoint(2).has_value()) << "no such entry";
}

}  // namespace
