/*
 * Turns JSON into the car and obstacle catalogues, the levels and the tuning values, and refuses
 * input that breaks their rules. Small read helpers each check one value and carry its path, so
 * that a failure names the exact entry. A database load builds the catalogues first, then reads
 * each listed level against them, checks its placements and adds it. A failure ends the load,
 * unless the caller passed a list for messages; then a bad kind or level is dropped and noted
 * there. Structure is checked while reading, geometry afterwards on the finished level.
 */
#include "src/puzzle/core/LevelAssets.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <utility>

#include "engine/BoundedFile.h"
#include "engine/Log.h"
#include "src/puzzle/core/Placement.h"

namespace Tarnwick {

namespace {

using nlohmann::json;

// Callers rely on this never returning: Field, for one, dereferences its iterator right after the
// check for a missing member.
[[noreturn]] void Fail(std::string_view source, const std::string& what) {
  FailDataFile(source, what);
}

// A member of an object; `where` is the path of the object itself ("" for the top level).
const json& Field(const json& object, std::string_view source, const std::string& where, const char* name) {
  const std::string path = where.empty() ? name : where + "." + name;
  // Tested before the lookup, because find on a JSON value that is not an object just gives end(),
  // and a wrong type would be reported as a missing member.
  if (!object.is_object()) Fail(source, (where.empty() ? std::string("top level") : where) + ": expected an object");
  auto it = object.find(name);
  if (it == object.end()) Fail(source, path + ": missing");
  return *it;
}

std::string SizeText(GridCell s) { return std::to_string(s.x) + "x" + std::to_string(s.y); }

// Far beyond any playable lot; keeps a damaged file from asking for billions of cells.
constexpr int kMaxSide = 1000;
// Spells out the value of kMaxSide, so the two have to change together.
constexpr const char* kTooLarge = " is larger than 1000 cells on a side";

std::string Path(const std::string& where, const char* name) { return where.empty() ? name : where + "." + name; }

// Takes whole numbers that fit 32 bits. 2.0 is refused, since the parser stores it as a
// floating-point value.
int32_t ReadInt(const json& value, std::string_view source, const std::string& path) {
  if (!value.is_number_integer()) Fail(source, path + ": expected an integer");
  if (value.is_number_unsigned()) {
    // The parser keeps non-negative integers as unsigned. They are compared as such, because
    // 18446744073709551615 taken as int64_t would turn into -1 and pass the signed test below.
    if (value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      Fail(source, path + ": " + value.dump() + " is out of range");
  } else {
    const int64_t v = value.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      Fail(source, path + ": " + value.dump() + " is out of range");
  }
  return value.get<int32_t>();
}

float ReadFloat(const json& value, std::string_view source, const std::string& path) {
  if (!value.is_number()) Fail(source, path + ": expected a number");
  const double v = value.get<double>();
  // The negated <= makes NaN fail too. 1e39 fits a double but not a float, so it has to be refused
  // before the narrowing cast.
  if (!(std::abs(v) <= std::numeric_limits<float>::max())) Fail(source, path + ": " + value.dump() + " is out of range");
  return static_cast<float>(v);
}

std::string ReadString(const json& value, std::string_view source, const std::string& path) {
  if (!value.is_string()) Fail(source, path + ": expected a text");
  return value.get<std::string>();
}

GridCell ReadCell(const json& value, std::string_view source, const std::string& path) {
  if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() || !value[1].is_number_integer())
    Fail(source, path + ": expected an array of two integers");
  // The range is left to ReadInt, so that the message names the element, such as position[1]. The
  // first number is x, the second y.
  return {ReadInt(value[0], source, path + "[0]"), ReadInt(value[1], source, path + "[1]")};
}

const json& ReadArray(const json& object, std::string_view source, const char* name) {
  const json& value = Field(object, source, "", name);
  if (!value.is_array()) Fail(source, std::string(name) + ": expected an array");
  return value;
}

float OptionalFloat(const json& object, std::string_view source, const std::string& where, const char* name) {
  auto it = object.find(name);
  return it == object.end() ? 0.f : ReadFloat(*it, source, Path(where, name));
}

// Runs read(); with `skipped`, an DataFileError is noted there instead of ending the load.
template <class Read>
void ReadOrSkip(std::vector<std::string>* skipped, Read read) {
  if (!skipped) return read();
  // Only DataFileError is absorbed; anything else, such as std::bad_alloc, still ends the load.
  // What read() did before it threw is not undone, so the callers store their result as their last
  // step.
  try {
    read();
  } catch (const DataFileError& e) {
    skipped->push_back(e.what());
  }
}

// Reads one catalogue list. Kept kinds close up when an entry is dropped: if entry 1 of 3 is bad,
// entry 2 gets catalogue index 1. A list that is missing or no array throws even with `skipped`,
// as it is read outside ReadOrSkip. Keys need to be unique within one list only, so a car and an
// obstacle may share one.
template <class Kind>
std::vector<std::shared_ptr<const Kind>> ReadKinds(const json& top, std::string_view source, const char* name,
                                                   std::vector<std::string>* skipped) {
  std::vector<std::shared_ptr<const Kind>> kinds;
  std::set<std::string> keys;
  const json& entries = ReadArray(top, source, name);
  for (size_t i = 0; i < entries.size(); ++i) ReadOrSkip(skipped, [&] {
    const json& e = entries[i];
    const std::string where = std::string(name) + "[" + std::to_string(i) + "]";
    std::string key = ReadString(Field(e, source, where, "key"), source, where + ".key");
    const std::string label = where + " (" + key + ")";
    if (key.empty()) Fail(source, where + ".key: empty");
    // The set gets a copy, since key itself is moved into the kind below. The key stays claimed
    // even when a later check drops this entry.
    if (!keys.insert(key).second) Fail(source, label + ": duplicate kind key \"" + key + "\"");
    const int shopIndex = ReadInt(Field(e, source, where, "shopIndex"), source, where + ".shopIndex");
    if (shopIndex < 0) Fail(source, label + ": shopIndex " + std::to_string(shopIndex) + " is negative");
    const GridCell size = ReadCell(Field(e, source, where, "size"), source, where + ".size");
    if (size.x <= 0 || size.y <= 0) Fail(source, label + ": size " + SizeText(size) + " must be at least 1x1");
    if (size.x > kMaxSide || size.y > kMaxSide) Fail(source, label + ": size " + SizeText(size) + kTooLarge);
    std::string texture;
    if (auto it = e.find("texture"); it != e.end()) texture = ReadString(*it, source, where + ".texture");
    FieldElement footprint(std::move(texture), OptionalFloat(e, source, where, "horizontalOffset"),
                           OptionalFloat(e, source, where, "verticalOffset"), size);
    // Comes after every check, so a dropped entry leaves nothing in the list. The whole JSON entry
    // goes along, which hands the kind the fields not read here.
    kinds.push_back(std::make_shared<const Kind>(std::move(key), shopIndex, std::move(footprint), e));
  });
  return kinds;
}

// Appends one record per entry in file order and drops none, so with an empty `out` a record's
// index is also its index in the file. Callers must name Kind, as no argument lets the compiler
// deduce it. Angles and cells are taken as they come; ValidateLevel judges them.
template <class Kind, class Find, class Record>
void ReadPlacements(const json& top, std::string_view source, const char* name, Find find, std::vector<Record>& out) {
  const json& entries = ReadArray(top, source, name);
  for (size_t i = 0; i < entries.size(); ++i) {
    const json& e = entries[i];
    const std::string where = std::string(name) + "[" + std::to_string(i) + "]";
    const std::string kindKey = ReadString(Field(e, source, where, "kind"), source, where + ".kind");
    std::shared_ptr<const Kind> kind = find(kindKey);
    // A kind that was dropped from the catalogue is unknown here too, so the levels that use it
    // fail as well.
    if (!kind) Fail(source, where + ".kind: unknown kind \"" + kindKey + "\"");
    const GridCell position = ReadCell(Field(e, source, where, "position"), source, where + ".position");
    const int angle = ReadInt(Field(e, source, where, "angle"), source, where + ".angle");
    out.emplace_back(std::move(kind), position, angle);
  }
}

// Level paths come from a data file: keep them inside the database's folder.
bool StaysInside(const std::filesystem::path& relative) {
  // is_absolute alone would not do: on Windows "C:x" counts as relative but has a root name, and
  // "/x" counts as relative but has a root directory.
  if (relative.empty() || relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
    return false;
  // Counts how deep the normalised path goes. "a/../../b" becomes "../b", whose first part takes
  // depth to -1; "levels/.." becomes ".", which ends at 0 and names the folder itself, no file in
  // it.
  int depth = 0;
  for (const auto& part : relative.lexically_normal()) {
    if (part == "..") {
      if (--depth < 0) return false;
    } else if (part != ".") {
      ++depth;
    }
  }
  return depth > 0;
}

// The same check on what the path really names: a link inside the folder may lead out of it.
bool ResolvesInside(const std::filesystem::path& folder, const std::filesystem::path& relative) {
  std::error_code ec;
  // The folder is empty when the database was named without a directory; the current directory
  // then stands for it. weakly_canonical follows links in the part of a path that exists and keeps
  // the rest as written.
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder.empty() ? "." : folder, ec);
  if (ec) return true;  // what cannot be resolved cannot be read either: the read says why
  const std::filesystem::path target = std::filesystem::weakly_canonical(root / relative, ec);
  if (ec) return true;
  const auto rel = target.lexically_relative(root);
  // With root /data, the target /data/levels/a.json gives levels/a.json and passes, while
  // /other/a.json gives ../other/a.json and fails. An empty result means there is no relative way,
  // such as between two drives.
  return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

// Cars and obstacles in one shape, so that ValidateLevel can check both in one loop. The footprint
// is the kind's size before turning; the angle is applied when the cells are walked.
struct PlacementView {
  std::string label;  // "movableObjects[2] (car_1x3 at (4,1) angle 90)"
  GridCell footprint;
  GridCell position;
  int angle;
};

// The order here is the order of the reported problems, and the index into this list is what
// ValidateLevel stores as a cell's owner. With 3 cars, the first obstacle is view 3 although its
// label says obstacles[0].
std::vector<PlacementView> Placements(const Level& level) {
  std::vector<PlacementView> views;
  auto add = [&](const char* list, size_t i, const CatalogueKind& kind, GridCell position, int angle) {
    views.push_back({PlacementLabel(list, i, kind, position, angle), kind.Size(), position, angle});
  };
  const auto& cars = level.MovableObjects();
  for (size_t i = 0; i < cars.size(); ++i) add("movableObjects", i, cars[i].MovableObject(), cars[i].Position(), cars[i].Angle());
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const auto& o = level.GetObstacle(i);
    add("obstacles", static_cast<size_t>(i), o.Obstacle(), o.Position(), o.Angle());
  }
  return views;
}

// Common path of the level loaders: `file` is what gets opened, `source` is the name used in
// messages. Without `validate` the level may still hold placements that overlap or leave the lot.
std::unique_ptr<Level> ReadLevelNamed(const std::filesystem::path& file, std::string_view source, const LevelDatabase& catalogue,
                                      bool validate) {
  json document;
  try {
    document = ReadJsonFile(file);
  } catch (const DataFileError& e) {
    // Name the level as the database lists it rather than by its resolved path.
    const std::string message = e.what();
    const std::string prefix = file.string() + ": ";
    // rfind with position 0 is a starts-with test. Cutting the prefix keeps the message from
    // naming the file twice, once by each name.
    Fail(source, message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message);
  }
  auto level = ReadLevel(document, source, catalogue);
  if (validate) {
    auto problems = ValidateLevel(*level);
    if (!problems.empty()) Fail(source, problems.front());
  }
  return level;
}

}  // namespace

// Both lists must be present, though they may be empty. Neither the lot size nor the placements
// are judged here, so a level from this call needs ValidateLevel before its cells can be relied
// on.
std::unique_ptr<Level> ReadLevel(const json& document, std::string_view source, const LevelDatabase& catalogue) {
  if (!document.is_object()) Fail(source, "top level: expected an object");
  std::string name;
  if (auto it = document.find("name"); it != document.end()) name = ReadString(*it, source, "name");
  const GridCell size = ReadCell(Field(document, source, "", "size"), source, "size");
  std::vector<MovableObjectData> cars;
  std::vector<ObstacleData> obstacles;
  ReadPlacements<::MovableObject>(document, source, "movableObjects",
                                  [&](const std::string& k) { return catalogue.FindMovableObject(k); }, cars);
  ReadPlacements<::Obstacle>(document, source, "obstacles", [&](const std::string& k) { return catalogue.FindObstacle(k); },
                             obstacles);
  return std::make_unique<Level>(size, std::move(obstacles), std::move(cars), std::move(name));
}

// The list name and index match the path of the entry in the level file, so the label leads
// straight to the place to edit.
std::string PlacementLabel(std::string_view list, size_t index, const CatalogueKind& kind, GridCell position, int angle) {
  return std::string(list) + "[" + std::to_string(index) + "] (" + kind.Key() + " at " + CellText(position) + " angle " +
         std::to_string(angle) + ")";
}

// Marks each covered cell with the view that holds it and reports cells that are outside or
// already held. A placement adds at most one message, so a badly placed car does not flood the
// list.
std::vector<std::string> ValidateLevel(const Level& level) {
  std::vector<std::string> problems;
  const GridCell lot = level.Size();
  if (lot.x <= 0 || lot.y <= 0 || lot.x > kMaxSide || lot.y > kMaxSide) {
    // Without a usable lot every placement would be reported; one message says it all.
    problems.push_back("size " + SizeText(lot) + (lot.x <= 0 || lot.y <= 0 ? " must be at least 1x1" : kTooLarge));
    return problems;
  }
  if (level.MovableObjects().empty()) problems.push_back("movableObjects: empty; a level without cars can never be won");
  const std::string lotText = SizeText(lot);
  // One entry per cell, row by row, holding an index into views or -1 while free. In a 5x8 lot
  // there are 40, and cell (4,1) is entry 1*5+4 = 9. The size limit above keeps this at a million
  // entries or fewer.
  std::vector<int> owner(static_cast<size_t>(lot.x) * static_cast<size_t>(lot.y), -1);
  const auto views = Placements(level);
  for (size_t p = 0; p < views.size(); ++p) {
    const auto& v = views[p];
    // A placement refused here or by the next two checks claims no cells, so others are not
    // reported as overlapping it.
    if (CanonicalAngle(v.angle) < 0) {
      problems.push_back(v.label + ": angle " + std::to_string(v.angle) +
                         " is not one of 0, 90, 180, 270, -90, -180, -270");
      continue;
    }
    // ReadKinds already refuses such sizes, but a Level can also be built directly from kinds that
    // never went through it.
    if (v.footprint.x <= 0 || v.footprint.y <= 0 || v.footprint.x > kMaxSide || v.footprint.y > kMaxSide) {
      problems.push_back(v.label + ": footprint " + SizeText(v.footprint) +
                         (v.footprint.x <= 0 || v.footprint.y <= 0 ? " covers no cell" : kTooLarge));
      continue;
    }
    // The anchor is the first covered cell; once it lies inside, no cell index can overflow.
    auto inside = [&](GridCell c) { return c.x >= 0 && c.y >= 0 && c.x < lot.x && c.y < lot.y; };
    if (!inside(v.position)) {
      problems.push_back(v.label + ": covers cell " + CellText(v.position) + " outside the " + lotText + " lot");
      continue;
    }
    ForEachCoveredCell(v.footprint, v.position, v.angle, [&](GridCell c) {
      // Has to come before the owner lookup, since a negative or too large coordinate would index
      // outside the grid or into another row.
      if (!inside(c)) {
        problems.push_back(v.label + ": covers cell " + CellText(c) + " outside the " + lotText + " lot");
        return false;
      }
      int& cellOwner = owner[static_cast<size_t>(c.y) * static_cast<size_t>(lot.x) + static_cast<size_t>(c.x)];
      // The first holder keeps the cell, so the message of the later placement points back to the
      // earlier one.
      if (cellOwner >= 0) {
        problems.push_back(v.label + ": cell " + CellText(c) + " overlaps " + views[static_cast<size_t>(cellOwner)].label);
        return false;
      }
      // Cells claimed before a problem turns up stay claimed, so later placements can still be
      // reported against this one.
      cellOwner = static_cast<int>(p);
      return true;
    });
  }
  return problems;
}

std::unique_ptr<Level> ReadLevelFile(const std::filesystem::path& file, const LevelDatabase& catalogue) {
  return ReadLevelNamed(file, file.string(), catalogue, false);
}

std::unique_ptr<Level> LoadLevelFile(const std::filesystem::path& file, const LevelDatabase& catalogue) {
  return ReadLevelNamed(file, file.string(), catalogue, true);
}

// Problems of the document itself throw even with `skipped`: a top level that is no object, a
// missing list, a texture that is no text. Only single kinds and levels can be dropped.
std::unique_ptr<LevelDatabase> LoadLevelDatabase(const std::filesystem::path& file, std::vector<std::string>* skipped) {
  const std::string source = file.string();
  const json document = ReadJsonFile(file);
  if (!document.is_object()) Fail(source, "top level: expected an object");
  // The catalogues must exist before the first level is read, as its kinds are looked up in them.
  // Both calls are function arguments, whose order C++ leaves open, so messages about cars need
  // not come before those about obstacles.
  auto database = std::make_unique<LevelDatabase>(ReadKinds<::MovableObject>(document, source, "movableObjects", skipped),
                                                  ReadKinds<::Obstacle>(document, source, "obstacles", skipped));
  // Pairs each optional member with the field it fills, so one more texture takes one more row. An
  // absent member leaves its field as it was.
  static constexpr std::pair<const char*, std::string LevelDatabase::*> kTextures[] = {
      {"placeholderTexture", &LevelDatabase::placeholderTexture},
      {"greenTexture", &LevelDatabase::greenTexture},
      {"redTexture", &LevelDatabase::redTexture},
      {"itemBackgroundTexture", &LevelDatabase::itemBackgroundTexture},
  };
  for (const auto& [name, member] : kTextures)
    if (auto it = document.find(name); it != document.end()) (*database).*member = ReadString(*it, source, name);

  const json& levels = ReadArray(document, source, "levels");
  if (levels.empty()) Fail(source, "levels: empty; the puzzle needs at least one level");
  const std::filesystem::path folder = file.parent_path();
  for (size_t i = 0; i < levels.size(); ++i) ReadOrSkip(skipped, [&] {
    const std::string where = "levels[" + std::to_string(i) + "]";
    const std::string relative = ReadString(levels[i], source, where);
    const std::filesystem::path path(relative);
    // Must come before ResolvesInside, which joins the path to the folder: joining an absolute
    // path would replace the folder altogether.
    if (!StaysInside(path)) Fail(source, where + ": \"" + relative + "\" must be a relative path inside the database folder");
    if (!ResolvesInside(folder, path))
      Fail(source, where + ": \"" + relative + "\" leads out of the database folder through a link");
    // The listed path serves as the source, so messages read "levels/level_003.json: ...". The
    // level is added only once it has passed, and later ones close up: if levels[2] is dropped,
    // levels[3] becomes GetLevel(2).
    database->AddLevel(ReadLevelNamed(folder / path, relative, *database, true));
  });
  // Reached with no levels only when `skipped` is given; otherwise the first bad level has already
  // thrown.
  if (database->LevelsCount() == 0) Fail(source, "levels: none of the " + std::to_string(levels.size()) + " levels can be read");
  return database;
}

// Nothing is skipped here: one malformed stage fails the whole asset. The stages keep their file
// order.
std::unique_ptr<GameConfigurations> ParseGameConfigurations(const json& document, std::string_view source) {
  if (!document.is_object()) Fail(source, "top level: expected an object");
  const float maxSpeed = ReadFloat(Field(document, source, "", "maxSpeed"), source, "maxSpeed");
  const float acceleration = ReadFloat(Field(document, source, "", "acceleration"), source, "acceleration");
  std::vector<CollisionData> stages;
  const json& entries = ReadArray(document, source, "collisionData");
  for (size_t i = 0; i < entries.size(); ++i) {
    const json& e = entries[i];
    const std::string where = "collisionData[" + std::to_string(i) + "]";
    int ease = ReadInt(Field(e, source, where, "easeFunction"), source, where + ".easeFunction");
    // Ids past the known curves mean the linear one, as the tween engine reads them.
    if (ease < 0 || ease >= Ease::kTypeCount) {
      engine::Log::Warning(std::string(source) + ": " + where + ".easeFunction: " + std::to_string(ease) +
                           " is not a curve (0.." + std::to_string(Ease::kTypeCount - 1) + "); it eases linearly");
      ease = static_cast<int>(Ease::Type::Linear);
    }
    const float duration = ReadFloat(Field(e, source, where, "duration"), source, where + ".duration");
    if (!(duration >= 0)) Fail(source, where + ".duration: must not be negative");
    // Unlike the duration, the offset may be negative.
    const float offset = ReadFloat(Field(e, source, where, "offset"), source, where + ".offset");
    stages.emplace_back(static_cast<Ease::Type>(ease), duration, offset);
  }
  int hintPrice = GameConfigurations::kDefaultHintPrice;
  // On a const document operator[] must not be given an absent key, so contains guards it. The
  // default stands in only for an absent member: 0 is accepted, while null fails as not being an
  // integer.
  if (document.contains("hintPrice")) {
    hintPrice = ReadInt(document["hintPrice"], source, "hintPrice");
    if (hintPrice < 0) Fail(source, "hintPrice: must not be negative");
  }
  return std::make_unique<GameConfigurations>(maxSpeed, acceleration, std::move(stages), hintPrice);
}

std::unique_ptr<GameConfigurations> LoadGameConfigurations(const std::filesystem::path& file) {
  return ParseGameConfigurations(ReadJsonFile(file), file.string());
}

}  // namespace Tarnwick
