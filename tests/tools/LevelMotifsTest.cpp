// The kinds of lock the measures find in a lot.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "LevelMeasures.h"
#include "src/puzzle/core/LevelAssets.h"

#ifndef LOTWHIRL_ASSETS_DIR
#define LOTWHIRL_ASSETS_DIR LOTWHIRL_TEST_DATA_DIR "/../../../assets"
#endif

namespace {

const std::filesystem::path kDatabase = std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "levels.json";

}  // namespace

// A pinwheel: car 0 (crosswise, row 1) runs into car 1, car 1 into car 2, car 2 into car 3 and car 3
// back into car 0, each held on its other side by a cone; car 0 has room to slide clear of car 3's
// column, which opens the wheel. The wheel is one lock, however many cars it has; cars it holds up
// count one each by what holds them.
TEST(Measures, ASelfHoldingGroupIsOneLockAndEachCarItHoldsUpIsOne) {
  const nlohmann::json wheelCars = nlohmann::json::parse(R"([
      {"angle": 90, "kind": "car_1x2", "position": [3, 1]}, {"angle": 0, "kind": "car_1x2", "position": [4, 1]},
      {"angle": 90, "kind": "car_1x2", "position": [5, 3]}, {"angle": 0, "kind": "car_1x2", "position": [3, 2]}])");
  const nlohmann::json wheelCones = nlohmann::json::parse(R"([
      {"angle": 0, "kind": "cone_1x1", "position": [4, 0]}, {"angle": 0, "kind": "cone_1x1", "position": [0, 1]},
      {"angle": 0, "kind": "cone_1x1", "position": [6, 3]}, {"angle": 0, "kind": "cone_1x1", "position": [3, 4]}])");
  auto cone = [](int x, int y) { return nlohmann::json{{"angle", 0}, {"kind", "cone_1x1"}, {"position", {x, y}}}; };
  auto crosswise = [](int x, int y) { return nlohmann::json{{"angle", 90}, {"kind", "car_1x2"}, {"position", {x, y}}}; };
  struct Case {
    const char* lot;
    int width;
    nlohmann::json cars, cones;
    levels_tool::LockMotifs expected;
  };
  auto with = [](nlohmann::json list, std::initializer_list<nlohmann::json> more) {
    for (const auto& m : more) list.push_back(m);
    return list;
  };
  // The wheel with the truck for car 1: it stands across car 0's lane and walls it.
  nlohmann::json walled = wheelCars;
  walled[1] = {{"angle", 0}, {"kind", "truck_2x3"}, {"position", {4, 1}}};
  walled[2]["position"] = {5, 4};
  walled[3]["position"] = {3, 3};
  const Case cases[] = {
      {"the wheel alone", 7, wheelCars, wheelCones, {.ring = 1}},
      // Row 2 right of car 1, a cone at its end: it must leave towards the wheel.
      {"a car the wheel holds, closed by a cone on its other side", 9, with(wheelCars, {crosswise(6, 2)}), with(wheelCones, {cone(8, 2)}),
       {.ring = 1, .obstacleTurn = 1}},
      // Two cars in one lane wait for each other, but both for the wheel too: no second ring.
      {"two cars in a lane between the wheel and a cone", 11, with(wheelCars, {crosswise(6, 2), crosswise(8, 2)}),
       with(wheelCones, {cone(10, 2)}), {.ring = 1, .obstacleTurn = 2}},
      {"a truck in the wheel, and a car held by it across its lane", 10, with(walled, {crosswise(7, 2)}),
       nlohmann::json::parse(R"([{"angle": 0, "kind": "cone_1x1", "position": [4, 0]}, {"angle": 0, "kind": "cone_1x1", "position": [0, 1]},
          {"angle": 0, "kind": "cone_1x1", "position": [9, 2]}, {"angle": 0, "kind": "cone_1x1", "position": [6, 4]},
          {"angle": 0, "kind": "cone_1x1", "position": [3, 5]}])"),
       {.truckWall = 2}},
  };
  auto db = Tarnwick::LoadLevelDatabase(kDatabase);
  levels_tool::MeasureOptions options;
  options.firstSwipes = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lot);
    const nlohmann::json doc = {{"size", {c.width, 7}}, {"movableObjects", c.cars}, {"obstacles", c.cones}};
    auto level = Tarnwick::ReadLevel(doc, c.lot, *db);
    const levels_tool::LevelMeasures m = levels_tool::MeasureLevel(*level, options);
    ASSERT_TRUE(m.solved && m.exact) << m.problem;
    EXPECT_EQ(m.partway, 1);
    EXPECT_EQ(m.motifs.ring, c.expected.ring);
    EXPECT_EQ(m.motifs.truckWall, c.expected.truckWall);
    EXPECT_EQ(m.motifs.obstacleTurn, c.expected.obstacleTurn);
    EXPECT_EQ(m.motifs.chain, c.expected.chain);
  }
}
