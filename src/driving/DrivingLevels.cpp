/*
 * Turns the level JSON into DrivingLevel records and checks each field it reads.
 * ParseDrivingLevels walks the list, ReadLevel fills one level, and Reader's helpers either hand
 * back a checked value or throw with the field's path. The first bad field therefore ends the
 * whole load, and no partial list is returned. Fields the code does not ask for are ignored. The
 * small functions at the end answer questions about finished levels and kinds.
 */
#include "src/driving/DrivingLevels.h"

#include <cmath>
#include <cstdint>

#include "src/common/DataFile.h"

namespace {

using nlohmann::json;

// Far beyond any yard a phone can show; keeps a damaged file from building a city.
constexpr float kMaxSide = 1000.f;
constexpr size_t kMaxLevels = 1000;
constexpr size_t kMaxItems = 10000;

// Holds only a view of the source name, so the text behind it must outlive the reader.
struct Reader {
  std::string_view source;

  [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
    throw DataFileError(std::string(source) + ": " + path + ": " + what);
  }

  // With required set the result is never null, which is why callers dereference it directly. An
  // optional field gives null only when absent; one written as JSON null is returned and then
  // fails its type check.
  const json* Find(const json& object, const std::string& where, const char* name, bool required) const {
    if (!object.is_object()) Fail(where.empty() ? "top level" : where, "expected an object");
    auto it = object.find(name);
    if (it == object.end()) {
      if (required) Fail(Path(where, name), "missing");
      return nullptr;
    }
    return &*it;
  }

  static std::string Path(const std::string& where, const char* name) { return where.empty() ? name : where + "." + name; }

  // The range is tested as a double before narrowing to float. It holds for yaw and length as well
  // as positions, so a yaw of 1080 is refused.
  float Number(const json& value, const std::string& path) const {
    if (!value.is_number()) Fail(path, "expected a number");
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > kMaxSide) Fail(path, value.dump() + " is out of range");
    return static_cast<float>(v);
  }

  engine::Vec2 Pair(const json& value, const std::string& path) const {
    if (!value.is_array() || value.size() != 2) Fail(path, "expected an array of two numbers");
    return {Number(value[0], path + "[0]"), Number(value[1], path + "[1]")};
  }

  // Returns the same array it checked, so the check can sit inside a larger expression.
  const json& Array(const json& value, const std::string& path, size_t limit) const {
    if (!value.is_array()) Fail(path, "expected an array");
    if (value.size() > limit) Fail(path, "more than " + std::to_string(limit) + " entries");
    return value;
  }

  // A ground position that must lie inside the yard.
  engine::Vec2 Inside(const json& value, const std::string& path, engine::Vec2 area) const {
    engine::Vec2 p = Pair(value, path);
    // The yard is centred on 0, so each side counts half: 24 x 40 allows x from -12 to 12 and z
    // (held in y) from -20 to 20, edges included.
    if (std::fabs(p.x) > 0.5f * area.x || std::fabs(p.y) > 0.5f * area.y)
      Fail(path, "(" + Text(p.x) + ", " + Text(p.y) + ") lies outside the " + Text(area.x) + " x " + Text(area.y) +
                     " yard");
    return p;
  }

  // Position is required; a missing yaw stays 0.
  DrivingPose Pose(const json& object, const std::string& path, engine::Vec2 area) const {
    DrivingPose pose;
    pose.position = Inside(*Find(object, path, "position", true), Path(path, "position"), area);
    if (const json* yaw = Find(object, path, "yaw", false)) pose.yaw = Number(*yaw, Path(path, "yaw"));
    return pose;
  }

  // std::to_string writes six decimals, so 24 goes "24.000000", "24.", "24" and 2.5 ends as "2.5".
  // The point stops the trimming, so the zero of 10 survives.
  static std::string Text(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  }
};

DrivingObstacleKind ReadKind(const Reader& r, const json& value, const std::string& path) {
  if (!value.is_string()) r.Fail(path, "expected a text");
  const std::string name = value.get<std::string>();
  // Names are compared through KindName, which keeps one spelling for reading and writing. A new
  // kind must be added to this list too, or its name is refused.
  for (auto kind : {DrivingObstacleKind::Cone, DrivingObstacleKind::Barrier, DrivingObstacleKind::Wall,
                    DrivingObstacleKind::ParkedCar})
    if (name == KindName(kind)) return kind;
  r.Fail(path, "unknown kind '" + name + "' (cone, barrier, wall, parkedCar)");
}

DrivingLevel ReadLevel(const Reader& r, const json& value, const std::string& where) {
  DrivingLevel level;
  if (const json* name = r.Find(value, where, "name", false)) {
    if (!name->is_string()) r.Fail(Reader::Path(where, "name"), "expected a text");
    level.name = name->get<std::string>();
  }
  const std::string areaPath = Reader::Path(where, "area");
  // Read before any position, since start, spot, obstacles, markers and route are all tested
  // against it.
  level.area = r.Pair(*r.Find(value, where, "area", true), areaPath);
  if (level.area.x <= 0 || level.area.y <= 0) r.Fail(areaPath, "both sides must be above 0");

  level.start = r.Pose(*r.Find(value, where, "start", true), Reader::Path(where, "start"), level.area);
  level.spot = r.Pose(*r.Find(value, where, "spot", true), Reader::Path(where, "spot"), level.area);

  if (const json* list = r.Find(value, where, "obstacles", false)) {
    const std::string path = Reader::Path(where, "obstacles");
    // Array runs in the loop condition, so type and size are checked before the first entry is
    // read.
    for (size_t i = 0; i < r.Array(*list, path, kMaxItems).size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      const json& o = (*list)[i];
      DrivingObstacle obstacle;
      obstacle.kind = ReadKind(r, *r.Find(o, at, "kind", true), at + ".kind");
      obstacle.pose = r.Pose(o, at, level.area);
      // Only walls need a length; on other kinds the field is not read and length stays 0.
      if (obstacle.kind == DrivingObstacleKind::Wall) {
        obstacle.length = r.Number(*r.Find(o, at, "length", true), at + ".length");
        if (obstacle.length <= 0) r.Fail(at + ".length", "must be above 0");
      }
      level.obstacles.push_back(obstacle);
    }
  }
  if (const json* list = r.Find(value, where, "markers", false)) {
    const std::string path = Reader::Path(where, "markers");
    for (size_t i = 0; i < r.Array(*list, path, kMaxItems).size(); ++i) {
      const std::string at = path + "[" + std::to_string(i) + "]";
      level.markers.push_back(r.Inside(*r.Find((*list)[i], at, "position", true), at + ".position", level.area));
    }
  }
  const std::string routePath = Reader::Path(where, "route");
  const json& route = r.Array(*r.Find(value, where, "route", true), routePath, kMaxItems);
  if (route.size() < 2) r.Fail(routePath, "needs at least two points, from the start into the bay");
  for (size_t i = 0; i < route.size(); ++i)
    level.route.push_back(r.Inside(route[i], routePath + "[" + std::to_string(i) + "]", level.area));
  if (const json* from = r.Find(value, where, "reverseFrom", false)) {
    const std::string path = Reader::Path(where, "reverseFrom");
    if (!from->is_number_integer()) r.Fail(path, "expected a whole number");
    const int64_t i = from->get<int64_t>();
    // The point must have one before it and one after it: a route of 4 points accepts 1 and 2, and
    // a route of 2 points accepts none. The comparison is made in 64 bits, before the cast to int.
    if (i < 1 || i > static_cast<int64_t>(route.size()) - 2)
      r.Fail(path, std::to_string(i) + " is not a route point with a way on after it (1 to " +
                       std::to_string(route.size() - 2) + ")");
    level.reverseFrom = static_cast<int>(i);
  }
  if (const json* stop = r.Find(value, where, "stopInBay", false)) {
    if (!stop->is_boolean()) r.Fail(Reader::Path(where, "stopInBay"), "expected true or false");
    level.stopInBay = stop->get<bool>();
  }
  return level;
}

}  // namespace

// Takes the sign of the dot product of the heading and the way to the bay. From (0, -16) at yaw 0
// to a bay at (0, 14) it is 1 * 30, so not behind; at yaw 180 it is about -30, so behind.
bool BayBehindStart(const DrivingLevel& level) {
  const float yaw = level.start.yaw * engine::kDeg2Rad;
  const engine::Vec2 ahead{std::sin(yaw), std::cos(yaw)};  // yaw 0 faces +z, 90 faces +x
  const engine::Vec2 toBay = level.spot.position - level.start.position;
  return ahead.x * toBay.x + ahead.y * toBay.y < 0;
}

const char* KindName(DrivingObstacleKind kind) {
  switch (kind) {
    case DrivingObstacleKind::Cone: return "cone";
    case DrivingObstacleKind::Barrier: return "barrier";
    case DrivingObstacleKind::Wall: return "wall";
    case DrivingObstacleKind::ParkedCar: return "parkedCar";
  }
  // Reached only by a value outside the enum.
  return "?";
}

// Only a wall's size depends on the obstacle itself. A parked car has its long side along z, the
// way yaw 0 faces, while barriers and walls run along x.
engine::Vec2 Footprint(const DrivingObstacle& obstacle) {
  switch (obstacle.kind) {
    case DrivingObstacleKind::Cone: return {0.5f, 0.5f};
    case DrivingObstacleKind::Barrier: return {2.f, 0.45f};
    case DrivingObstacleKind::Wall: return {obstacle.length, 0.4f};
    case DrivingObstacleKind::ParkedCar: return {1.9f, 4.3f};
  }
  return {};
}

std::vector<DrivingLevel> ParseDrivingLevels(const json& document, std::string_view source) {
  Reader r{source};
  const json& list = r.Array(*r.Find(document, "", "levels", true), "levels", kMaxLevels);
  if (list.empty()) r.Fail("levels", "no levels");
  std::vector<DrivingLevel> levels;
  for (size_t i = 0; i < list.size(); ++i) levels.push_back(ReadLevel(r, list[i], "levels[" + std::to_string(i) + "]"));
  return levels;
}

std::vector<DrivingLevel> LoadDrivingLevels(const std::filesystem::path& file) {
  // The temporary string from file.string() lives until the call has returned, so the view stays
  // valid for the whole parse.
  return ParseDrivingLevels(Tarnwick::ReadJsonFile(file), file.string());
}


// No padding: level 7 gives "Level7" and 12 gives "Level12".
std::string LevelKey(int level) { return "Level" + std::to_string(level); }
