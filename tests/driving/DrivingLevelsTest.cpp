// Reading the driving levels: every problem names the file and the field.
#include <gtest/gtest.h>

#include <string>

#include "src/driving/DrivingLevels.h"

namespace {

using nlohmann::json;

// The valid base that the other cases spoil one field at a time, so it has to parse without a
// problem itself. The yard is 20 by 30 around the origin, which puts x within 10 and y within 15
// of the middle. It leaves out `reverseFrom` and `stopInBay` so that their defaults can be read.
json Level() {
  return json::parse(R"({"name": "t", "area": [20, 30], "start": {"position": [0, -10], "yaw": 0},
    "spot": {"position": [0, 10], "yaw": 180},
    "obstacles": [{"kind": "cone", "position": [2, 0]}, {"kind": "wall", "position": [0, 5], "yaw": 90, "length": 6}],
    "markers": [{"position": [-3, 3]}], "route": [[0, -10], [0, 10]]})");
}

// Puts the untouched level first and the edited one second, so a right message has to say
// `levels[1]`. A parser that reported a fixed index, or stopped after the first level, would be
// caught.
json With(const std::function<void(json&)>& edit) {
  json level = Level();
  edit(level);
  return json{{"levels", json::array({Level(), level})}};
}

TEST(DrivingLevels, ReadsEveryField) {
  auto levels = ParseDrivingLevels(json{{"levels", json::array({Level()})}}, "levels.json");
  ASSERT_EQ(levels.size(), 1u);
  const DrivingLevel& l = levels[0];
  EXPECT_EQ(l.name, "t");
  EXPECT_EQ(l.area, (engine::Vec2{20, 30}));
  EXPECT_EQ(l.start.position, (engine::Vec2{0, -10}));
  EXPECT_EQ(l.spot.yaw, 180.f);
  ASSERT_EQ(l.obstacles.size(), 2u);
  EXPECT_EQ(l.obstacles[1].kind, DrivingObstacleKind::Wall);
  // The 6 is the wall's own length. The 0.4 stands nowhere in the JSON, so it comes with the kind.
  // The yaw of 90 does not swap the two sides.
  EXPECT_EQ(Footprint(l.obstacles[1]), (engine::Vec2{6, 0.4f}));
  EXPECT_EQ(l.obstacles[1].pose.yaw, 90.f);
  EXPECT_EQ(l.markers, (std::vector<engine::Vec2>{{-3, 3}}));
  EXPECT_EQ(l.route.size(), 2u);
  // What the two fields read as when the level leaves them out.
  EXPECT_EQ(l.reverseFrom, -1);
  EXPECT_FALSE(l.stopInBay);
}

TEST(DrivingLevels, ProblemsNameTheFileAndTheField) {
  struct Case {
    const char* what;
    json document;
    std::string message;
  };
  // The huge number 1e30 would still fit a float, so the accepted range is narrower than the
  // type's. With two route points, index 1 is the last and has no leg after it, hence the empty
  // range "1 to 0". The text case first widens the route to three points, where 1 would be a valid
  // index, so that the type is the one thing wrong.
  const Case cases[] = {
      {"no list", json::object(), "levels.json: levels: missing"},
      {"empty list", json{{"levels", json::array()}}, "levels.json: levels: no levels"},
      {"not an object", json{{"levels", json::array({Level(), 3})}}, "levels.json: levels[1]: expected an object"},
      {"no area", With([](json& l) { l.erase("area"); }), "levels.json: levels[1].area: missing"},
      {"flat area", With([](json& l) { l["area"] = {0, 5}; }), "levels.json: levels[1].area: both sides must be above 0"},
      {"start outside", With([](json& l) { l["start"]["position"] = {11, 0}; }),
       "levels.json: levels[1].start.position: (11, 0) lies outside the 20 x 30 yard"},
      {"yaw as text", With([](json& l) { l["spot"]["yaw"] = "north"; }), "levels.json: levels[1].spot.yaw: expected a number"},
      {"unknown kind", With([](json& l) { l["obstacles"][0]["kind"] = "cown"; }),
       "levels.json: levels[1].obstacles[0].kind: unknown kind 'cown' (cone, barrier, wall, parkedCar)"},
      {"wall without length", With([](json& l) { l["obstacles"][1].erase("length"); }),
       "levels.json: levels[1].obstacles[1].length: missing"},
      {"huge number", With([](json& l) { l["obstacles"][0]["position"] = {1e30, 0}; }),
       "levels.json: levels[1].obstacles[0].position[0]: 1e+30 is out of range"},
      {"marker without position", With([](json& l) { l["markers"][0] = json::object(); }),
       "levels.json: levels[1].markers[0].position: missing"},
      {"one-point route", With([](json& l) { l["route"] = {{0, 0}}; }),
       "levels.json: levels[1].route: needs at least two points, from the start into the bay"},
      {"reverse past the end", With([](json& l) { l["reverseFrom"] = 1; }),
       "levels.json: levels[1].reverseFrom: 1 is not a route point with a way on after it (1 to 0)"},
      {"reverse as text", With([](json& l) { l["route"] = {{0, 0}, {1, 1}, {2, 2}}; l["reverseFrom"] = "1"; }),
       "levels.json: levels[1].reverseFrom: expected a whole number"},
      {"stop as a number", With([](json& l) { l["stopInBay"] = 1; }), "levels.json: levels[1].stopInBay: expected true or false"},
      {"route point broken", With([](json& l) { l["route"][1] = {0}; }),
       "levels.json: levels[1].route[1]: expected an array of two numbers"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A document that parses is a failure too, but not a fatal one, so the cases after it still
    // run.
    try {
      ParseDrivingLevels(c.document, "levels.json");
      ADD_FAILURE() << "accepted";
    } catch (const DataFileError& e) {
      // One side is a std::string, so this compares the text and not the pointers.
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

// An unreadable file throws the same type as a bad field, so a caller needs one catch for both.
TEST(DrivingLevels, AFileThatCannotBeReadIsADataFileError) {
  EXPECT_THROW(LoadDrivingLevels(std::filesystem::path(LOTWHIRL_TEST_DATA_DIR) / "no_such_file.json"), DataFileError);
}

}  // namespace
