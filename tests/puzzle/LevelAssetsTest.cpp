// Level database, level files and tuning asset: a good round trip and a table of broken files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "src/puzzle/core/LevelAssets.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;
using Tarnwick::LevelDatabase;

namespace {

const fs::path kData = LOTWHIRL_TEST_DATA_DIR;
// Three folders up from the test data, the folder with the game's own puzzle files. Tests that
// damage files write to the scratch folder instead.
const fs::path kAssets = kData / ".." / ".." / ".." / "assets" / "puzzle";

// A scratch folder per test, removed afterwards.
class LevelAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Puts the engine back to its initial state, so what an earlier test left there does not reach
    // this one.
    engine::Engine::Reset();
    // Needed before any level is written, because an output stream creates a file but not the
    // folders above it.
    fs::create_directories(dir_ / "levels");
  }

  // Writing to the same name replaces the file, which the tables use to run many cases through one
  // path. The temporary stream is closed at the end of its statement, so the file is complete
  // before a loader reads it. Binary mode keeps the bytes and line ends as given, and messages
  // with line numbers depend on that.
  fs::path Write(const std::string& relative, const std::string& text) {
    const fs::path path = dir_ / relative;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The message of the DataFileError that `load` throws, or a note that it threw none.
  template <class F>
  static std::string ErrorOf(F load) {
    // Only DataFileError is caught. Another exception, such as one from the JSON library, passes
    // through and fails the test. The fixed text for no error lets a test expect success with the
    // same comparison.
    try {
      load();
    } catch (const DataFileError& e) {
      return e.what();
    }
    return "<no DataFileError>";
  }

  testsupport::TempFolder dir_{"level-assets"};
};

// Lists levels/ok.json, so a test has to write that file before it loads this catalogue, or the
// load fails on the missing level.
const char* kCatalogue = R"({
  "movableObjects": [{"key": "car_1x2", "shopIndex": 0, "size": [1, 2]},
                     {"key": "car_1x3", "shopIndex": 1, "size": [1, 3]}],
  "obstacles": [{"key": "cone_1x1", "shopIndex": 0, "size": [1, 1]}],
  "levels": ["levels/ok.json"]
})";

// The smallest lot the car fits with room to spare: at angle 0 a 1x2 car at (0,0) covers (0,0) and
// (0,1) of the 2x2 cells.
const char* kOkLevel = R"({"size": [2, 2], "movableObjects": [{"kind": "car_1x2", "position": [0, 0], "angle": 0}], "obstacles": []})";

}  // namespace

TEST_F(LevelAssets, DatabaseRoundTrip) {
  auto db = Tarnwick::LoadLevelDatabase(kData / "levels.json");
  // The counts are asserted first, because the lines below index into these lists.
  ASSERT_EQ(db->MovableObjectsCount(), 2);
  ASSERT_EQ(db->ObstaclesCount(), 2);
  ASSERT_EQ(db->LevelsCount(), 2);

  // Catalogue order is kept: one pool per entry, in order.
  EXPECT_EQ(db->GetMovableObject(0)->Key(), "car_1x2");
  EXPECT_EQ(db->GetMovableObject(1)->Key(), "car_1x3");
  EXPECT_EQ(db->GetMovableObject(1)->ShopIndex(), 1);
  EXPECT_EQ(db->GetMovableObject(1)->Size(), GridCell(1, 3));
  EXPECT_EQ(db->GetMovableObject(1)->GetFieldElement().Texture(), "truck");
  EXPECT_FLOAT_EQ(db->GetMovableObject(0)->GetFieldElement().VerticalOffset(), 0.05f);
  const Obstacle* granny = db->GetObstacle(1);
  EXPECT_EQ(granny->ShopIndex(), 2);
  EXPECT_FLOAT_EQ(granny->GetFieldElement().HorizontalOffset(), 0);  // not given
  // Fields that the loader has no accessor for stay readable through extra(), nested as they were
  // in the file.
  EXPECT_EQ(granny->extra().at("movement").at("speed"), 1.5);

  // Kinds are resolved by key, whatever their position in the catalogue.
  const auto* a = db->GetLevel(0);
  EXPECT_EQ(a->Name(), "First steps");
  EXPECT_EQ(a->Size(), GridCell(4, 5));
  ASSERT_EQ(a->MovableObjects().size(), 2u);
  // Compares addresses: a placed car refers to the database's own entry and is not a copy with
  // equal values. Swapping an entry out after loading would break that link.
  EXPECT_EQ(&a->MovableObjects()[0].MovableObject(), db->GetMovableObject(1));
  EXPECT_EQ(a->MovableObjects()[1].Position(), GridCell(3, 4));
  EXPECT_EQ(a->MovableObjects()[1].Angle(), 180);
  ASSERT_EQ(a->ObstaclesCount(), 1);
  EXPECT_EQ(&a->GetObstacle(0).Obstacle(), db->GetObstacle(0));
  EXPECT_EQ(a->GetObstacle(0).Angle(), 90);

  const auto* b = db->GetLevel(1);
  EXPECT_EQ(b->Name(), "");
  // The angle stays as written and is not turned into 270, so code that works with angles has to
  // accept both forms.
  EXPECT_EQ(b->MovableObjects()[0].Angle(), -90);
  EXPECT_EQ(&b->GetObstacle(0).Obstacle(), granny);
  EXPECT_TRUE(Tarnwick::ValidateLevel(*b).empty());
}

TEST_F(LevelAssets, BrokenLevelFilesNameTheFileAndTheEntry) {
  Write("levels/ok.json", kOkLevel);
  // This database is good. Its kinds are what the broken level files below are resolved against,
  // so a failure in the table comes from the level file alone.
  const auto db = Tarnwick::LoadLevelDatabase(Write("db.json", kCatalogue));
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{\"size\": [3, 3],\n \"movableObjects\": [\n  {\"kind\": \"car_1x2\" \"position\": [0, 0]}]}",
       "JSON syntax error at line 3, column"},
      {R"({"movableObjects": [], "obstacles": []})", "size: missing"},
      // The bytes the parser stopped at are shown escaped, not copied raw into the message.
      {"{\"name\": \"\xff\", \"size\": [3, 3], \"movableObjects\": [], \"obstacles\": []}", "last read: '\"\\xff'"},
      {R"({"size": [3, 3], "obstacles": []})", "movableObjects: missing"},
      {R"({"size": [3, 3], "movableObjects": [{"kind": "car_1x2", "position": "1,1", "angle": 0}], "obstacles": []})",
       "movableObjects[0].position: expected an array of two integers"},
      {R"({"size": [3, 3], "movableObjects": [], "obstacles": [{"kind": "cone_1x1", "position": [0, 0]}]})",
       "obstacles[0].angle: missing"},
      {R"({"size": [3, 3], "movableObjects": [], "obstacles": [{"kind": "cone_1x1", "position": [0, 0], "angle": 1.5}]})",
       "obstacles[0].angle: expected an integer"},
      {R"({"size": [3, 3], "movableObjects": [{"kind": "car_9x9", "position": [0, 0], "angle": 0}], "obstacles": []})",
       "movableObjects[0].kind: unknown kind \"car_9x9\""},
      // A car kind is not an obstacle kind.
      {R"({"size": [3, 3], "movableObjects": [], "obstacles": [{"kind": "car_1x2", "position": [0, 0], "angle": 0}]})",
       "obstacles[0].kind: unknown kind \"car_1x2\""},
      {R"({"size": [0, 4], "movableObjects": [], "obstacles": []})", "size 0x4 must be at least 1x1"},
      // A damaged file must not ask for billions of cells or wrap cell arithmetic around.
      {R"({"size": [2000000000, 3], "movableObjects": [], "obstacles": []})", "size 2000000000x3 is larger than 1000"},
      {R"({"size": [3, 3], "movableObjects": [{"kind": "car_1x3", "position": [2147483647, 0], "angle": 0}], "obstacles": []})",
       "movableObjects[0] (car_1x3 at (2147483647,0) angle 0): covers cell (2147483647,0) outside the 3x3 lot"},
      {R"({"size": [3, 3], "movableObjects": [{"kind": "car_1x2", "position": [1, 1], "angle": 45}], "obstacles": []})",
       "movableObjects[0] (car_1x2 at (1,1) angle 45): angle 45 is not one of"},
      {R"({"size": [5, 8], "movableObjects": [{"kind": "car_1x2", "position": [0, 0], "angle": 0},
          {"kind": "car_1x2", "position": [4, 2], "angle": 0}, {"kind": "car_1x3", "position": [4, 1], "angle": 270}],
          "obstacles": []})",
       "movableObjects[2] (car_1x3 at (4,1) angle 270): covers cell (5,1) outside the 5x8 lot"},
      // -90 covers like 270, to the right of the anchor; at 0 or 90 this car would fit.
      {R"({"size": [3, 3], "movableObjects": [{"kind": "car_1x2", "position": [2, 0], "angle": -90}], "obstacles": []})",
       "movableObjects[0] (car_1x2 at (2,0) angle -90): covers cell (3,0) outside the 3x3 lot"},
      {R"({"size": [3, 3], "movableObjects": [{"kind": "car_1x2", "position": [1, 0], "angle": 0}],
          "obstacles": [{"kind": "cone_1x1", "position": [1, 1], "angle": 0}]})",
       "obstacles[0] (cone_1x1 at (1,1) angle 0): cell (1,1) overlaps movableObjects[0] (car_1x2 at (1,0) angle 0)"},
  };
  for (const auto& c : cases) {
    const fs::path file = Write("levels/broken.json", c.text);
    const std::string message = ErrorOf([&] { Tarnwick::LoadLevelFile(file, *db); });
    // Checked apart from the problem itself, because a message that names the entry but not the
    // file would not help someone with a folder full of levels.
    EXPECT_NE(message.find(file.string() + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message << "\n  expected: " << c.expected;
  }
  // The loop writes a file for every row, so a file that is not there needs a check of its own.
  EXPECT_NE(ErrorOf([&] { Tarnwick::LoadLevelFile(dir_ / "levels/none.json", *db); }).find("none.json: file not found"),
            std::string::npos);
}

TEST_F(LevelAssets, ValidateLevelListsEveryProblem) {
  Write("levels/ok.json", kOkLevel);
  const auto db = Tarnwick::LoadLevelDatabase(Write("db.json", kCatalogue));
  // In the 2x2 lot the first car covers (0,0) and (0,1). The second, at (1,1), reaches (1,2),
  // which is outside. The first cone lies on (0,1), under the first car, and the second cone has
  // an angle of 30. That makes three problems.
  const fs::path file = Write("levels/many.json", R"({"size": [2, 2],
    "movableObjects": [{"kind": "car_1x2", "position": [0, 0], "angle": 0},
                       {"kind": "car_1x2", "position": [1, 1], "angle": 0}],
    "obstacles": [{"kind": "cone_1x1", "position": [0, 1], "angle": 0},
                  {"kind": "cone_1x1", "position": [1, 0], "angle": 30}]})");
  // ReadLevelFile returns the level although its contents are invalid, which lets ValidateLevel
  // report everything at once. LoadLevelFile throws for the same file.
  const auto level = Tarnwick::ReadLevelFile(file, *db);
  const auto problems = Tarnwick::ValidateLevel(*level);
  ASSERT_EQ(problems.size(), 3u);
  // Problems come in the order of the file, with cars before obstacles, so the first in the list
  // is also the one that the loader throws.
  EXPECT_EQ(problems[0], "movableObjects[1] (car_1x2 at (1,1) angle 0): covers cell (1,2) outside the 2x2 lot");
  EXPECT_EQ(problems[1],
            "obstacles[0] (cone_1x1 at (0,1) angle 0): cell (0,1) overlaps movableObjects[0] (car_1x2 at (0,0) angle 0)");
  EXPECT_NE(problems[2].find("obstacles[1] (cone_1x1 at (1,0) angle 30): angle 30"), std::string::npos);
  // The loader stops at the first.
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelFile(file, *db); }), file.string() + ": " + problems[0]);
}

TEST_F(LevelAssets, BrokenDatabasesNameTheFileAndTheEntry) {
  Write("levels/ok.json", kOkLevel);
  // At angle 0 a car_1x3 at (0,0) covers (0,0), (0,1) and (0,2), and the last is outside a 2x2
  // lot. The file is well formed and its kind is known, so only the fit is wrong.
  Write("levels/bad.json", R"({"size": [2, 2], "movableObjects": [{"kind": "car_1x3", "position": [0, 0], "angle": 0}],
                               "obstacles": []})");
  struct Case {
    std::string text;
    const char* expected;
  };
  const std::string cars = R"("movableObjects": [{"key": "car_1x2", "shopIndex": 0, "size": [1, 2]},
                                                 {"key": "car_1x3", "shopIndex": 1, "size": [1, 3]}])";
  // The row with a text as shopIndex also has no levels, yet expects the message about the
  // obstacle: kinds are read before the list of levels. An absent list and an empty one are told
  // apart, as "missing" and "empty".
  const Case cases[] = {
      {R"({"movableObjects": [{"key": "a", "shopIndex": 0, "size": [1, 1]}, {"key": "a", "shopIndex": 1, "size": [1, 2]}],
           "obstacles": [], "levels": ["levels/ok.json"]})",
       "movableObjects[1] (a): duplicate kind key \"a\""},
      {R"({"movableObjects": [], "obstacles": [{"key": "cone", "size": [1, 1]}], "levels": ["levels/ok.json"]})",
       "obstacles[0].shopIndex: missing"},
      {R"({"movableObjects": [], "obstacles": [{"key": "cone", "shopIndex": 0, "size": [1, 0]}], "levels": ["levels/ok.json"]})",
       "obstacles[0] (cone): size 1x0 must be at least 1x1"},
      {R"({"movableObjects": [], "obstacles": [{"key": "cone", "shopIndex": "0", "size": [1, 1]}], "levels": []})",
       "obstacles[0].shopIndex: expected an integer"},
      {"{" + cars + R"(, "levels": ["levels/ok.json"]})", "obstacles: missing"},
      {"{" + cars + R"(, "obstacles": [], "levels": []})", "levels: empty"},
      {"{" + cars + R"(, "obstacles": [], "levels": ["levels/ok.json", 3]})", "levels[1]: expected a text"},
      {"{" + cars + R"(, "obstacles": [], "levels": ["../outside.json"]})",
       "levels[0]: \"../outside.json\" must be a relative path inside the database folder"},
      {"{" + cars + R"(, "obstacles": [], "levels": ["/etc/hostname"]})", "levels[0]: \"/etc/hostname\" must be a relative"},
      // A catalogue entry is kept whole, so damage deep inside one must be refused before it is
      // copied (copying a value nested this deep overflows the stack).
      {"{" + cars + R"(, "obstacles": [{"key": "cone", "shopIndex": 0, "size": [1, 1], "movement": )" +
           std::string(200000, '[') + std::string(200000, ']') + R"(}], "levels": ["levels/ok.json"]})",
       "JSON nested deeper than 100 levels at line 2, column"},
  };
  for (const auto& c : cases) {
    const fs::path file = Write("db.json", c.text);
    const std::string message = ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); });
    // rfind with position 0 finds the text only at the very start, so the message has to begin
    // with the path of the file and not just contain it.
    EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message << "\n  expected: " << c.expected;
  }

  // A broken level is named as the database lists it.
  const fs::path file = Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/ok.json", "levels/bad.json",
                                                                                      "levels/missing.json"]})");
  // The good level is passed, the bad one stops the load, and the missing one after it is never
  // reported. The path appears as the list gives it, without the scratch folder.
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }),
            "levels/bad.json: movableObjects[0] (car_1x3 at (0,0) angle 0): covers cell (0,2) outside the 2x2 lot");
  Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/ok.json", "levels/missing.json"]})");
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }), "levels/missing.json: file not found");
  // A folder reads as an empty file; say what it is rather than report a syntax error.
  fs::create_directories(dir_ / "levels" / "sub");
  Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/sub"]})");
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }), "levels/sub: is a folder, not a file");
  // A path the file system cannot even look at (here a link to itself) is an asset error too.
  fs::create_symlink("loop.json", dir_ / "levels" / "loop.json");
  Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/loop.json"]})");
  // Only the beginning is compared, because the rest of the message can differ between systems.
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }).rfind("levels/loop.json: cannot be read", 0), 0u);
  // A level entry that is a link out of the folder is refused, whatever it points at; a link
  // that stays inside is fine.
  const fs::path outside = fs::path(LOTWHIRL_BINARY_DIR) / "tmp" / "outside_level.json";
  fs::create_directories(outside.parent_path());
  // The file outside holds a valid level, so a refusal can only be about where the link leads and
  // not about what it contains.
  std::ofstream(outside) << kOkLevel;
  fs::create_symlink(outside, dir_ / "levels" / "planted.json");
  // A relative link target is resolved from the folder of the link itself, so this one leads to
  // levels/ok.json.
  fs::create_symlink("ok.json", dir_ / "levels" / "alias.json");
  Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/planted.json"]})");
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }),
            file.string() + ": levels[0]: \"levels/planted.json\" leads out of the database folder through a link");
  Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/alias.json"]})");
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }), "<no DataFileError>");
  // This file lies outside the scratch folder, so the fixture's clean-up does not reach it.
  fs::remove(outside);
  // Files in the place of a level that could hold the start up or exhaust memory.
  ASSERT_EQ(::mkfifo((dir_ / "levels" / "pipe.json").c_str(), 0644), 0);
  Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/pipe.json"]})");
  // Opening a pipe for reading waits until someone opens it for writing, so the loader has to look
  // at the kind of file before it opens it.
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }), "levels/pipe.json: is a pipe, not a regular file");
  // 1e400 is beyond the range of a double, which ends near 1.8e308. It has to come out as an error
  // that names the level, like other damage.
  Write("levels/huge.json", R"({"size": [1e400, 2]})");
  Write("db.json", "{" + cars + R"(, "obstacles": [], "levels": ["levels/huge.json"]})");
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }).rfind("levels/huge.json: ", 0), 0u);
}

// The game reads its database leniently: what is damaged is left out with its name and the
// rest plays. A level without cars could never be won, so it is one of the damaged ones.
TEST_F(LevelAssets, TheGameLeavesOutBadLevelsAndEntriesAndPlaysTheOthers) {
  Write("levels/ok.json", kOkLevel);
  Write("levels/ok2.json", R"({"size": [3, 3], "movableObjects": [{"kind": "car_1x3", "position": [1, 0], "angle": 0}], "obstacles": []})");
  Write("levels/bad.json", R"({"size": [2, 2], "movableObjects": [{"kind": "car_1x3", "position": [0, 0], "angle": 0}], "obstacles": []})");
  Write("levels/nocars.json", R"({"size": [3, 3], "movableObjects": [],
                                  "obstacles": [{"kind": "cone_1x1", "position": [0, 0], "angle": 0}]})");
  Write("levels/syntax.json", R"({"size": [3, 3], )");
  // Eight entries in the level list, of which only the first and the last can be played. Positions
  // count from 0, so the number 7 is levels[2] and the path out of the folder is levels[6].
  const fs::path file = Write("db.json", R"({
    "movableObjects": [{"key": "car_1x2", "shopIndex": 0, "size": [1, 2]}, {"key": "car_1x3", "shopIndex": 1, "size": [1, 3]},
                       {"key": "broken", "shopIndex": -1, "size": [1, 1]}],
    "obstacles": [{"key": "cone_1x1", "shopIndex": 0, "size": [1, 1]}],
    "levels": ["levels/ok.json", "levels/bad.json", 7, "levels/nocars.json", "levels/missing.json", "levels/syntax.json",
               "../outside.json", "levels/ok2.json"]})");

  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file); }),
            file.string() + ": movableObjects[2] (broken): shopIndex -1 is negative")
      << "the tool's strict reading stops at the first problem";

  std::vector<std::string> skipped;
  // Passing a list makes the reading lenient: what would have been thrown is added to it and the
  // load goes on. Without the argument the same call stops at the first problem.
  const auto db = Tarnwick::LoadLevelDatabase(file, &skipped);
  // The levels that remain move up: ok2.json is eighth in the file but level 1 here. An index into
  // the database is therefore no index into the file's list once something was left out.
  ASSERT_EQ(db->LevelsCount(), 2);
  EXPECT_EQ(db->GetLevel(0)->Size(), (GridCell{2, 2}));
  EXPECT_EQ(db->GetLevel(1)->Size(), (GridCell{3, 3}));
  // Two of the three kinds remain, since the one with the negative shopIndex is left out like a
  // bad level.
  EXPECT_EQ(db->MovableObjectsCount(), 2);
  // The kinds come first, then the levels in the order of the list. A fault inside a level file is
  // reported under that level's name, and a fault in the list itself under the database file and
  // its position.
  const std::vector<std::string> expected = {
      file.string() + ": movableObjects[2] (broken): shopIndex -1 is negative",
      "levels/bad.json: movableObjects[0] (car_1x3 at (0,0) angle 0): covers cell (0,2) outside the 2x2 lot",
      file.string() + ": levels[2]: expected a text",
      "levels/nocars.json: movableObjects: empty; a level without cars can never be won",
      "levels/missing.json: file not found",
      "levels/syntax.json: JSON syntax error at line 1, column",
      file.string() + ": levels[6]: \"../outside.json\" must be a relative path inside the database folder",
  };
  // Stops when the sizes differ, because the loop below indexes both lists together.
  ASSERT_EQ(skipped.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(skipped[i].rfind(expected[i], 0), 0u) << skipped[i];

  // With nothing left to play the database is refused as a whole.
  Write("db.json", R"({"movableObjects": [{"key": "car_1x2", "shopIndex": 0, "size": [1, 2]}], "obstacles": [],
                       "levels": ["levels/nocars.json", "levels/missing.json"]})");
  // Emptied so that the count below belongs to this load alone.
  skipped.clear();
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadLevelDatabase(file, &skipped); }),
            file.string() + ": levels: none of the 2 levels can be read");
  // The list is filled even though the load throws, so the caller can still say what was wrong
  // with each of the two levels.
  EXPECT_EQ(skipped.size(), 2u);
}

TEST_F(LevelAssets, GameConfigurationsAsset) {
  // Reads the game's own tuning file, so the checks are about signs and order rather than exact
  // values, which may be tuned without a change here.
  const auto config = Tarnwick::LoadGameConfigurations(kAssets / "game_configurations.json");
  EXPECT_GT(config->MaxSpeed(), 0);
  EXPECT_GT(config->Acceleration(), 0);
  const auto& stages = config->GetCollisionData();
  // With fewer than two stages the first and the last would be the same, and the offset could not
  // be both above 0 and equal to 0.
  ASSERT_GE(stages.size(), 2u);
  EXPECT_EQ(stages.front().EaseFunction(), Ease::Type::QuadOut);
  EXPECT_GT(stages.front().Offset(), 0);
  EXPECT_EQ(stages.back().Offset(), 0);  // the tilt settles upright
  for (const auto& s : stages) EXPECT_GT(s.Duration(), 0);

  const fs::path bad = Write("config.json", R"({"maxSpeed": 1, "acceleration": 1,
      "collisionData": [{"easeFunction": 2, "duration": 0.1, "offset": 8}, {"easeFunction": 31, "duration": 0.1, "offset": 0}]})");
  // An easing id past the known curves is the linear curve, not a reason to stop.
  for (int id : {31, -1, 1000}) {
    // Just past the last curve, just below the first and far outside. Only the second stage has
    // the odd id, so the first shows that a good neighbour is left alone.
    const fs::path odd = Write("config.json", R"({"maxSpeed": 1, "acceleration": 1,
      "collisionData": [{"easeFunction": 2, "duration": 0.1, "offset": 8}, {"easeFunction": )" + std::to_string(id) +
                                                  R"(, "duration": 0.1, "offset": 0}]})");
    // Emptied for each id, so the message found below was written for this one.
    engine::Log::Clear();
    // Names the loader's return type without calling it. The variable is declared outside the
    // lambda because ErrorOf returns only the message, and the configuration is examined
    // afterwards.
    decltype(Tarnwick::LoadGameConfigurations(odd)) read;
    EXPECT_EQ(ErrorOf([&] { read = Tarnwick::LoadGameConfigurations(odd); }), "<no DataFileError>") << id;
    ASSERT_TRUE(read) << id;
    EXPECT_EQ(read->GetCollisionData().back().EaseFunction(), Ease::Type::Linear) << id;
    EXPECT_EQ(read->GetCollisionData().front().EaseFunction(), Ease::Type::QuadOut) << id;
    EXPECT_TRUE(engine::Log::Contains(odd.string() + ": collisionData[1].easeFunction: " + std::to_string(id) +
                                      " is not a curve (0..30); it eases linearly"));
  }
  const fs::path noSpeed = Write("config.json", R"({"acceleration": 1, "collisionData": []})");
  // A missing number is still an error. Only the easing id has a value to fall back on.
  EXPECT_EQ(ErrorOf([&] { Tarnwick::LoadGameConfigurations(noSpeed); }), noSpeed.string() + ": maxSpeed: missing");
}
