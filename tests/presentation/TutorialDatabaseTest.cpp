// Tutorial records: found by their level, and damaged entries named by file and entry.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/presentation/TutorialDatabase.h"

#ifndef LOTWHIRL_ASSETS_DIR
// Used only when the build gives no assets folder. The two string literals are joined at compile
// time, so LOTWHIRL_TEST_DATA_DIR has to be a string literal too.
#define LOTWHIRL_ASSETS_DIR LOTWHIRL_TEST_DATA_DIR "/../../../assets"
#endif

namespace {
const std::filesystem::path kPuzzle = std::filesystem::path(LOTWHIRL_ASSETS_DIR) / "puzzle";
}

// GetTutorial takes a level pointer, so the tutorials are read against the same database object
// whose levels are later passed in.
TEST(TutorialDatabase, ShippedTutorialsBelongToTheirLevels) {
  auto levels = Tarnwick::LoadLevelDatabase(kPuzzle / "levels.json");
  auto tutorials = LoadTutorialDatabase(kPuzzle / "tutorials.json", *levels);
  const TutorialInfo* first = tutorials->GetTutorial(levels->GetLevel(0));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Level(), levels->GetLevel(0));
  ASSERT_EQ(first->StepsCount(), 2);
  EXPECT_EQ(first->GetStep(0).Direction(), TutorialInfo::SwipeDirection::Right);
  EXPECT_EQ(first->GetStep(1).CarId(), 1);
  // No tutorial is an ordinary answer: level 5 and a null level both give null, not an exception.
  EXPECT_EQ(tutorials->GetTutorial(levels->GetLevel(5)), nullptr);
  EXPECT_EQ(tutorials->GetTutorial(nullptr), nullptr);
}

TEST(TutorialDatabase, DamagedEntriesAreNamed) {
  auto levels = Tarnwick::LoadLevelDatabase(kPuzzle / "levels.json");
  struct Case {
    const char* json;
    const char* says;
  };
  // The row with level -1 also has no steps, yet it expects the message about the level: the level
  // is checked before its steps.
  const Case cases[] = {
      {R"([])", "tutorials.json: top level: expected an object"},
      {R"({"tutorials": [{"level": 999, "steps": [{"carId": 0, "direction": "Left"}]}]})", "tutorials[0].level: no level 999"},
      {R"({"tutorials": [{"level": -1, "steps": []}]})", "tutorials[0].level: -1 is out of range"},
      {R"({"tutorials": [{"level": 0, "steps": []}]})", "tutorials[0].steps: a tutorial needs at least one step"},
      {R"({"tutorials": [{"level": 0, "steps": [{"carId": 2, "direction": "Left"}]}]})", "tutorials[0].steps[0].carId: level 0 has 2 cars, no car 2"},
      {R"({"tutorials": [{"level": 0, "steps": [{"carId": 0, "direction": "Up"}]}]})", "tutorials[0].steps[0].direction: \"Up\" is not one of"},
      {R"({"tutorials": [{"level": 0, "steps": [{"carId": 0}]}]})", "tutorials[0].steps[0].direction: missing"},
      {R"({"tutorials": [{"level": 1, "steps": [{"carId": 0, "direction": "Top"}]}, {"level": 1, "steps": [{"carId": 0, "direction": "Top"}]}]})",
       "tutorials[1].level: level 1 already has a tutorial (tutorials[0])"},
  };
  for (const Case& c : cases) {
    try {
      ParseTutorialDatabase(nlohmann::json::parse(c.json), "tutorials.json", *levels);
      // Without this line an entry that was wrongly accepted would throw nothing and the row would
      // pass unnoticed.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const DataFileError& e) {
      // A search for a part of the message, so a row can stop early, as the "Up" row does before
      // the list of allowed directions.
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}
