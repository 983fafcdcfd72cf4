// The driving levels as designers write them: one JSON file listing every level in play order.
// Every failure is a DataFileError naming the file and the field, e.g.
// "driving/levels.json: levels[3].obstacles[2].kind: unknown kind 'cown' (cone, barrier, wall,
// parkedCar)".
//
// {"levels": [{
//    "name": "First Bay",
//    "area": [24, 40],                        // the walled yard, width (x) by depth (z), centred on 0
//    "start": {"position": [0, -16], "yaw": 0},
//    "spot": {"position": [0, 14], "yaw": 0}, // the bay; yaw is the way in (the car's facing parked)
//    "obstacles": [{"kind": "cone", "position": [2, 0]},
//                  {"kind": "wall", "position": [0, 4], "yaw": 90, "length": 8}, ...],
//    "markers": [{"position": [5, 5]}],       // round markers: touching one fails the level
//    "route": [[0, -16], [0, 14]],            // a path from the start into the bay, checked by tests
//    "reverseFrom": 1,                        // optional: the route point where the car stops and
//                                             // backs the rest of the way (into the bay tail first)
//    "stopInBay": true                        // optional: the bay wins only a car standing in it,
//                                             // not one driving through
// }, ...]}
//
// World units are metres on the ground plane (x, z); yaw in degrees, 0 faces +z, 90 faces +x.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "src/common/DataFile.h"

enum class DrivingObstacleKind { Cone, Barrier, Wall, ParkedCar };

struct DrivingPose {
  engine::Vec2 position;  // x, z
  float yaw = 0;
};

struct DrivingObstacle {
  DrivingObstacleKind kind = DrivingObstacleKind::Cone;
  DrivingPose pose;
  float length = 0;  // walls: their length along the local x axis
};

struct DrivingLevel {
  std::string name;
  engine::Vec2 area;  // width (x), depth (z)
  DrivingPose start;
  DrivingPose spot;
  std::vector<DrivingObstacle> obstacles;
  std::vector<engine::Vec2> markers;
  std::vector<engine::Vec2> route;
  int reverseFrom = -1;  // the route point from which the car backs up; -1: forwards all the way
  bool stopInBay = false;  // the car must stand still inside the bay (the route ends where it stops)
};

// Size of the painted bay and of the cars it is made for.
constexpr float kBayWidth = 3.2f;
constexpr float kBayLength = 6.f;
constexpr float kMarkerRadius = 0.35f;

// Whether the bay lies behind the car as it starts (more than a right angle off its heading): the
// chase camera, looking ahead, does not show it.
bool BayBehindStart(const DrivingLevel& level);

const char* KindName(DrivingObstacleKind kind);
// Footprint of an obstacle on the ground, before its yaw: width (x) and depth (z) in metres.
engine::Vec2 Footprint(const DrivingObstacle& obstacle);

std::vector<DrivingLevel> LoadDrivingLevels(const std::filesystem::path& file);
// The same from parsed JSON; `source` names the origin in messages.
std::vector<DrivingLevel> ParseDrivingLevels(const nlohmann::json& document, std::string_view source);


// The saved key that says a driving level is open: "Level" followed by its number in decimal.
// The driving mode opens the next level on a win or a skip; the mission screen reads it.
std::string LevelKey(int level);
