// The designers' level generator and the difficulty measures, called directly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelGenerator.h"
#include "LevelMeasures.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"

#ifndef LOTWHIRL_ASSETS_DIR
#define LOTWHIRL_ASSETS_DIR LOTWHIRL_TEST_DATA_DIR "/../../../assets"
#endif

using namespace Tarnwick;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const fs::path kDatabase = fs::path(LOTWHIRL_ASSETS_DIR) / "puzzle" / "levels.json";

std::unique_ptr<LevelDatabase> Catalogue() {
  auto granny = json{{"key", "granny"}, {"tag", "granny"}};
  std::vector<std::shared_ptr<const ::MovableObject>> cars = {
      std::make_shared<const ::MovableObject>("car_1x2", 0, FieldElement("", 0, 0, {1, 2})),
      std::make_shared<const ::MovableObject>("truck_2x3", 1, FieldElement("", 0, 0, {2, 3}))};
  std::vector<std::shared_ptr<const ::Obstacle>> obstacles = {
      std::make_shared<const ::Obstacle>("cone", 0, FieldElement("", 0, 0, {1, 1})),
      std::make_shared<const ::Obstacle>("granny", 1, FieldElement("", 0, 0, {1, 1}), granny)};
  return std::make_unique<LevelDatabase>(std::move(cars), std::move(obstacles));
}

json Place(const char* kind, int x, int y, int angle) { return {{"kind", kind}, {"position", {x, y}}, {"angle", angle}}; }

}  // namespace

TEST(Generator, MakesSolvableLevelsThatStayInsideTheLot) {
  auto db = Catalogue();
  for (uint32_t seed : {1u, 2u, 3u}) {
    levels_tool::GeneratorOptions options;
    options.size = {7, 9};
    options.cars = 14;
    options.seed = seed;
    options.obstacles = 2;
    options.extraObstacles = {"granny"};
    json doc = levels_tool::GenerateLevel(*db, options);
    auto level = ReadLevel(doc, "generated", *db);
    EXPECT_TRUE(ValidateLevel(*level).empty());
    EXPECT_EQ(level->MovableObjects().size(), 14u);
    EXPECT_EQ(level->ObstaclesCount(), 3);
    SolveResult r = SolveLevel(*level);
    EXPECT_TRUE(r.solved) << "seed " << seed << ": " << r.problem;
  }
  levels_tool::GeneratorOptions same;
  same.seed = 9;
  EXPECT_EQ(levels_tool::GenerateLevel(*db, same), levels_tool::GenerateLevel(*db, same)) << "a seed gives the same level";
  levels_tool::GeneratorOptions crowded;
  crowded.size = {3, 3};
  crowded.cars = 9;
  crowded.attempts = 500;
  EXPECT_THROW(levels_tool::GenerateLevel(*db, crowded), std::runtime_error);
}

// Random lots of one-wide cars almost never need a partway swipe; the climb must find one anyway,
// on the shipped catalogue, with a fixed seed and a small budget of steps.
TEST(Generator, ClimbsToALotThatNeedsAPartwaySwipe) {
  auto db = LoadLevelDatabase(kDatabase);
  for (uint32_t seed : {1u, 2u}) {
    levels_tool::GeneratorOptions options;
    options.size = {7, 8};
    options.cars = 8;
    options.obstacles = 1;
    options.seed = seed;
    options.targetPartway = 1;
    options.rounds = 300;
    options.searchStates = 20000;
    levels_tool::GeneratorReport report;
    const json doc = levels_tool::GenerateLevel(*db, options, &report);
    auto level = ReadLevel(doc, "generated", *db);
    ASSERT_TRUE(ValidateLevel(*level).empty());
    const SolveResult r = SolveLevel(*level);
    ASSERT_TRUE(r.solved && r.exact) << "seed " << seed << ": " << r.problem;
    EXPECT_GT(r.minMoves, static_cast<int>(level->MovableObjects().size())) << "seed " << seed << ": " << doc.dump();
    EXPECT_EQ(report.partway, r.minMoves - static_cast<int>(level->MovableObjects().size()));
    EXPECT_LT(report.rounds, 300) << "the target is met before the budget of steps runs out";
  }
}

// Rings planted one at a time into a full lot break each other; laid out first, clear of each
// other's ways out (and past four, crossing other rings' cars), they reach the target before the
// climb takes a single step.
TEST(Generator, LaysOutRingsBeforeFillingALargeLot) {
  auto db = LoadLevelDatabase(kDatabase);
  struct Case {
    uint32_t seed;
    int cars, partway;
  };
  for (const Case c : {Case{1, 24, 3}, Case{2, 20, 5}}) {
    levels_tool::GeneratorOptions options;
    options.size = {15, 15};
    options.cars = c.cars;
    options.seed = c.seed;
    options.targetPartway = c.partway;
    options.rounds = 1;
    levels_tool::GeneratorReport report;
    const json doc = levels_tool::GenerateLevel(*db, options, &report);
    auto level = ReadLevel(doc, "generated", *db);
    ASSERT_TRUE(ValidateLevel(*level).empty()) << doc.dump();
    const SolveResult r = SolveLevel(*level);
    ASSERT_TRUE(r.solved && r.exact) << "seed " << c.seed << ": " << r.problem;
    EXPECT_EQ(static_cast<int>(level->MovableObjects().size()), c.cars) << "seed " << c.seed;
    EXPECT_GE(r.minMoves - c.cars, c.partway) << "seed " << c.seed << ": " << doc.dump();
    EXPECT_EQ(report.partway, r.minMoves - c.cars);
  }
}

// Reshaping a designer's level keeps its size and its special obstacles where they stand.
TEST(Generator, ReshapingAStartingLevelKeepsItsSpecialObstacles) {
  auto db = Catalogue();
  json start = {{"size", {7, 8}},
                {"movableObjects", json::array({Place("car_1x2", 0, 0, 0), Place("car_1x2", 3, 3, 90), Place("truck_2x3", 5, 4, 0)})},
                {"obstacles", json::array({Place("granny", 3, 6, 0), Place("cone", 6, 1, 0)})}};
  levels_tool::GeneratorOptions options;
  options.start = start;
  options.cars = 3;
  options.maxCars = 10;
  options.targetPartway = 1;
  options.rounds = 300;
  options.seed = 4;
  const json doc = levels_tool::GenerateLevel(*db, options);
  EXPECT_EQ(doc["size"], start["size"]);
  bool granny = false;
  for (const json& o : doc["obstacles"]) granny = granny || o == start["obstacles"][0];
  EXPECT_TRUE(granny) << doc.dump();
  auto level = ReadLevel(doc, "generated", *db);
  EXPECT_TRUE(SolveLevel(*level).solved);
  EXPECT_GE(level->MovableObjects().size(), 3u);
  EXPECT_LE(level->MovableObjects().size(), 10u);
}

// A designer's lot reshaped (--from) gets its locked rings laid out as a new lot does, before the
// climb takes a step: its cars in the rings' way give way to them and the count is topped up.
TEST(Generator, ReshapingAStartingLevelLaysOutRingsFirst) {
  auto db = LoadLevelDatabase(kDatabase);
  levels_tool::GeneratorOptions plain;
  plain.size = {15, 15};
  plain.cars = 20;
  plain.seed = 7;
  levels_tool::GeneratorOptions options;
  options.start = levels_tool::GenerateLevel(*db, plain);
  options.cars = 20;
  options.targetPartway = 4;
  options.rounds = 1;
  levels_tool::GeneratorReport report;
  const json doc = levels_tool::GenerateLevel(*db, options, &report);
  auto level = ReadLevel(doc, "reshaped", *db);
  ASSERT_TRUE(ValidateLevel(*level).empty()) << doc.dump();
  const SolveResult r = SolveLevel(*level);
  ASSERT_TRUE(r.solved && r.exact) << r.problem;
  EXPECT_GE(static_cast<int>(level->MovableObjects().size()), 20);
  EXPECT_GE(r.minMoves - static_cast<int>(level->MovableObjects().size()), 4) << doc.dump();
  EXPECT_EQ(report.partway, r.minMoves - static_cast<int>(level->MovableObjects().size()));
  int kept = 0;  // the designer's cars still standing where they stood
  for (const json& car : doc["movableObjects"]) kept += std::count(options.start["movableObjects"].begin(), options.start["movableObjects"].end(), car) > 0;
  EXPECT_GT(kept, 0);
}

// A time limit holds for the whole run, searches included: on a crowded lot with crossing rings
// a single depth search or proof can take far longer than the limit. The run ends at its limit
// (give or take the step under way) and reports that it ran out, by a miss or by an error.
TEST(Generator, SecondsBoundTheWholeRun) {
  auto db = LoadLevelDatabase(kDatabase);
  levels_tool::GeneratorOptions options;
  options.size = {15, 15};
  options.cars = 24;
  options.seed = 1;
  options.targetPartway = 6;
  options.rounds = std::numeric_limits<int>::max();
  options.seconds = 1;
  levels_tool::GeneratorReport report;
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  try {
    levels_tool::GenerateLevel(*db, options, &report);
  } catch (const std::runtime_error& e) {
    error = e.what();
  }
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(took, options.seconds + 2) << "the limit is " << options.seconds << " s";
  if (error.empty()) {
    EXPECT_TRUE(report.outOfTime);
    EXPECT_LT(report.partway, 6);
  } else {
    EXPECT_NE(error.find("--seconds"), std::string::npos) << error;
  }

  // The depth alone, past its deadline: no depth rather than a wrong one.
  auto ring = LoadLevelFile(fs::path(LOTWHIRL_TEST_DATA_DIR) / "ring.json", *db);
  SolveOptions late;
  late.deadline = std::chrono::steady_clock::now();
  EXPECT_EQ(levels_tool::LevelDepth(*ring, late), -1);
  EXPECT_EQ(levels_tool::LevelDepth(*ring, SolveOptions{}), 6);
}

// The measures on lots worked out by hand.
TEST(Measures, CountPartwaySwipesDepthAndWrongFirstSwipes) {
  auto db = Catalogue();
  // Car 0 stands in column 1 under a granny; car 1 lies across row 3 in its way down, with a cone
  // at the right end of the row. Car 1 left then car 0 down clears the lot. Car 0 up hits the
  // granny (a dead end); car 1 right stops at the cone, costing one swipe more.
  auto simple = ReadLevel(json{{"size", {5, 5}},
                               {"movableObjects", json::array({Place("car_1x2", 1, 1, 0), Place("car_1x2", 2, 3, 90)})},
                               {"obstacles", json::array({Place("granny", 1, 0, 0), Place("cone", 4, 3, 0)})}},
                          "simple", *db);
  const levels_tool::LevelMeasures s = levels_tool::MeasureLevel(*simple);
  ASSERT_TRUE(s.solved) << s.problem;
  EXPECT_TRUE(s.exact);
  EXPECT_EQ(s.fewest, 2);
  EXPECT_EQ(s.cars, 2);
  EXPECT_EQ(s.partway, 0);
  EXPECT_EQ(s.depth, 2);
  EXPECT_EQ(s.freeAtStart, 1);
  EXPECT_EQ(s.firstSwipes, 3);  // car 0 down cannot move at all
  EXPECT_EQ(s.wrongFirst, 2);
  EXPECT_EQ(s.deadEnds, 1);
  EXPECT_DOUBLE_EQ(s.meanWrongCost, 1.0);
  EXPECT_EQ(s.worstWrongCost, 1);
  // Exit-seeking play never wastes a swipe here: the only car that can move can leave.
  EXPECT_DOUBLE_EQ(s.idleShare, 0.0);

  // Four cars in a ring (see the tool's ring fixture) and one free car: one partway swipe, and
  // the ring then unwinds one car a round.
  auto ring = LoadLevelFile(fs::path(LOTWHIRL_TEST_DATA_DIR) / "ring.json", *LoadLevelDatabase(kDatabase));
  const levels_tool::LevelMeasures r = levels_tool::MeasureLevel(*ring);
  ASSERT_TRUE(r.solved) << r.problem;
  EXPECT_EQ(r.fewest, 6);
  EXPECT_EQ(r.partway, 1);
  EXPECT_EQ(r.depth, 6);  // the free car, the partway swipe, then the four ring cars one by one
  EXPECT_EQ(r.freeAtStart, 1);
  EXPECT_EQ(r.deadEnds, 0);
  EXPECT_GT(r.idleShare, 0.0) << "random play must wander inside the ring";
  EXPECT_LT(r.idleShare, 1.0);

  // An open lot: everything leaves in the first round.
  auto open = ReadLevel(json{{"size", {4, 4}}, {"movableObjects", json::array({Place("car_1x2", 0, 0, 0), Place("car_1x2", 3, 2, 90)})},
                             {"obstacles", json::array()}},
                        "open", *db);
  const levels_tool::LevelMeasures o = levels_tool::MeasureLevel(*open);
  EXPECT_EQ(o.depth, 1);
  EXPECT_EQ(o.freeAtStart, 2);
  EXPECT_EQ(o.wrongFirst, 0);
}

// A free car that must stay: car 1 stands in car 0's row, so car 0's partway swipe stops after
// one cell, clear of column 4. Taken out first, it lets car 0 slide on to car 2 and shut column 4,
// the way out of car 6, which has to leave before cars 3, 2 and then 0 can: car 0 must come back,
// one swipe more. The depth's rounds keep car 1 back, and the depth is exact.
TEST(Measures, AFreeCarKeptBackAsAStopper) {
  auto db = LoadLevelDatabase(kDatabase);
  const json doc = {{"size", {8, 7}},
                    {"movableObjects", json::array({Place("car_1x2", 2, 1, 90), Place("car_1x2", 4, 0, 0), Place("car_1x2", 5, 1, 0),
                                                    Place("car_1x2", 6, 3, 90), Place("car_1x2", 1, 2, 0), Place("car_1x2", 4, 2, 90),
                                                    Place("car_1x2", 4, 3, 0)})},
                    {"obstacles", json::array({Place("cone_1x1", 0, 1, 0), Place("cone_1x1", 5, 0, 0), Place("cone_1x1", 7, 3, 0),
                                               Place("cone_1x1", 1, 4, 0), Place("cone_1x1", 4, 5, 0)})}};
  auto level = ReadLevel(doc, "stopper", *db);
  ASSERT_TRUE(ValidateLevel(*level).empty());
  const LotModel model(*level);
  ASSERT_EQ(model.FreeCars(model.Start()), std::vector<int>{1});
  const SolveResult best = SolveLevel(*level);
  ASSERT_TRUE(best.solved && best.exact);
  EXPECT_EQ(best.minMoves, 8);
  SolveOptions stopperFirst;
  stopperFirst.opening = {{1, SolverDirection::Up}};
  const SolveResult worse = SolveLevel(*level, stopperFirst);
  ASSERT_TRUE(worse.solved && worse.exact);
  EXPECT_EQ(worse.minMoves, 9) << "taking the stopper out first costs a swipe";

  const levels_tool::LevelMeasures m = levels_tool::MeasureLevel(*level);
  ASSERT_TRUE(m.solved) << m.problem;
  EXPECT_TRUE(m.exact && m.depthExact);
  EXPECT_EQ(m.partway, 1);
  EXPECT_EQ(m.motifs.stoppers, 1);
  // The partway swipe with car 1 standing; then cars 4 and 1 go, then 5, 6, 3, 2 and 0 one a round.
  EXPECT_EQ(m.depth, 7);
  EXPECT_EQ(m.deadEnds, 0);
  EXPECT_EQ(m.wrongFirst, 2);
}
