// Levels composed from lock pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelComposer.h"
#include "LevelMeasures.h"
#include "src/common/DataFile.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelSolver.h"

#ifndef LOTWHIRL_ASSETS_DIR
#define LOTWHIRL_ASSETS_DIR LOTWHIRL_TEST_DATA_DIR "/../../../assets"
#endif

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const fs::path kAssets = LOTWHIRL_ASSETS_DIR;
const fs::path kRecipes = fs::path(LOTWHIRL_SOURCE_DIR) / "tools" / "levels" / "recipes";

std::unique_ptr<Tarnwick::LevelDatabase> Catalogue() { return Tarnwick::LoadLevelDatabase(kAssets / "puzzle" / "levels.json"); }

json Patched(json doc, const json& patch) {
  doc.merge_patch(patch);
  return doc;
}

std::string ComposeError(const json& recipe, const json& library) {
  try {
    levels_tool::ComposeLevel(*Catalogue(), recipe, library);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

}  // namespace

// A wheel (one partway swipe) and a trap (a first swipe that costs two more) placed by the seed, then
// cars filled in, two of them held up by the wheel. The pieces keep their cost on the larger lot,
// the trap its dear wrong swipe, and the same recipe gives the same level.
TEST(Composer, PiecesKeepTheirCostOnTheLotAndARecipeAlwaysGivesTheSameLevel) {
  auto db = Catalogue();
  const json library = Tarnwick::ReadJsonFile(kRecipes / "pieces.json");
  const json recipe = {{"name", "composed"}, {"size", {10, 10}}, {"seed", 3}, {"pieces", {"wheel", "trap"}},
                       {"cars", 16},         {"held", 2},        {"kinds", {{"car_1x2", 6}, {"car_1x3", 2}, {"truck_2x3", 1}}}};
  levels_tool::ComposeReport report;
  const json doc = levels_tool::ComposeLevel(*db, recipe, library, &report);
  EXPECT_EQ(levels_tool::ComposeLevel(*db, recipe, library), doc);
  EXPECT_NE(levels_tool::ComposeLevel(*db, Patched(recipe, {{"seed", 4}}), library), doc);

  auto level = Tarnwick::ReadLevel(doc, "composed", *db);
  EXPECT_TRUE(Tarnwick::ValidateLevel(*level).empty());
  const levels_tool::LevelMeasures m = levels_tool::MeasureLevel(*level);
  ASSERT_TRUE(m.solved && m.exact) << m.problem;
  EXPECT_EQ(m.cars, 16);
  EXPECT_EQ(m.partway, 1);
  EXPECT_EQ(report.fewest, m.fewest);
  EXPECT_GE(m.worstWrongCost, 2);
  EXPECT_EQ(m.motifs.ring, 1);
  // Exit-only play leaves the wheel's four cars and the two held ones.
  const Tarnwick::LotModel model(*level);
  Tarnwick::LotModel::State state = model.Start();
  for (std::vector<int> free = model.FreeCars(state); !free.empty(); free = model.FreeCars(state))
    for (Tarnwick::SolverDirection d : {Tarnwick::SolverDirection::Right, Tarnwick::SolverDirection::Left, Tarnwick::SolverDirection::Up,
                                        Tarnwick::SolverDirection::Down})
      if (model.AlongAxis(free[0], d) && model.Apply(state, {free[0], d}).leaves) {
        state = model.Apply(state, {free[0], d}).next;
        break;
      }
  EXPECT_EQ(std::count_if(state.begin(), state.end(), [](uint8_t p) { return p != Tarnwick::LotModel::kGone; }), 6);
}

TEST(Composer, ARecipeThatCannotBeMetIsNamed) {
  const json library = Tarnwick::ReadJsonFile(kRecipes / "pieces.json");
  const json base = {{"size", {9, 9}}, {"seed", 1}, {"pieces", json::array()}};
  struct Case {
    json patch;
    const char* says;
  };
  const Case cases[] = {
      {{{"pieces", {"spiral"}}}, "pieces[0]: no piece \"spiral\""},
      {{{"pieces", {{{"piece", "wheel"}, {"at", {0, 0}}}, {{"piece", "wheel"}, {"at", {1, 1}}}}}}, "pieces[1]: wheel at [1,1] does not fit"},
      {{{"pieces", {"wheel"}}, {"size", {5, 5}}}, "pieces[0]: found no place for wheel"},
      {{{"cars", 60}}, " of 60 cars"},
      {{{"kinds", {{"bus_1x4", 1}}}}, "kinds: no car kind \"bus_1x4\""},
      {{{"size", "big"}}, "not as expected"},
  };
  for (const Case& c : cases) {
    const std::string error = ComposeError(Patched(base, c.patch), library);
    EXPECT_NE(error.find(c.says), std::string::npos) << c.patch << ": " << error;
  }
  EXPECT_NE(ComposeError(Patched(base, {{"pieces", {"wheel"}}}), {{"wheel", {{"rows", {"o.ab", "oa"}}}}}).find("rows of different lengths"),
            std::string::npos);
}

// A shipped level composed with a trap keeps a first swipe that costs two swipes or more.
TEST(Composer, ShippedLevelsComposedWithATrapKeepADearWrongSwipe) {
  auto db = Catalogue();
  int checked = 0;
  for (const auto& entry : fs::directory_iterator(kRecipes)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("level_", 0) != 0) continue;
    const json recipe = Tarnwick::ReadJsonFile(entry.path());
    const json pieces = recipe.value("pieces", json::array());
    if (std::find(pieces.begin(), pieces.end(), json("trap")) == pieces.end()) continue;
    auto level = Tarnwick::ReadLevelFile(kAssets / "puzzle" / "levels" / name, *db);
    levels_tool::MeasureOptions options;
    options.randomRuns = 1;
    options.maxStates = 100'000;  // a first swipe whose search runs longer is left unpriced
    const levels_tool::LevelMeasures m = levels_tool::MeasureLevel(*level, options);
    ASSERT_TRUE(m.solved) << name << ": " << m.problem;
    EXPECT_GE(m.worstWrongCost, 2) << name;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}
