/*
 * Builds the tutorial database from JSON and checks it against the level database on the way.
 * LoadTutorialDatabase reads the file and hands it to ParseTutorialDatabase, which goes through
 * the entries and their steps, fetching fields with Member and whole numbers with Index. A problem
 * ends in Fail, which does not return, so a caller gets a complete database or none. The messages
 * carry the source and the path of the faulty field.
 */
#include "src/puzzle/presentation/TutorialDatabase.h"

#include <map>
#include <string>

#include "src/puzzle/core/LevelAssets.h"

namespace {

using nlohmann::json;

[[noreturn]] void Fail(std::string_view source, const std::string& what) {
  Tarnwick::FailDataFile(source, what);
}

// Returns a reference into the given object, so the document has to stay alive while the result is
// in use.
const json& Member(const json& object, std::string_view source, const std::string& where, const char* name) {
  if (!object.is_object()) Fail(source, where + ": expected an object");
  auto it = object.find(name);
  if (it == object.end()) Fail(source, where + "." + name + ": missing");
  return *it;
}

int Index(const json& value, std::string_view source, const std::string& path) {
  if (!value.is_number_integer()) Fail(source, path + ": expected an integer");
  // The range is tested in the number's own stored type, before the narrowing to int: 4294967296
  // could otherwise come out as 0. A negative such as -1 takes the signed branch and fails there,
  // and 3.0 is already refused above as not an integer.
  const bool inRange = value.is_number_unsigned() ? value.get<uint64_t>() <= 1'000'000'000u
                                                 : value.get<int64_t>() >= 0 && value.get<int64_t>() <= 1'000'000'000;
  if (!inRange) Fail(source, path + ": " + value.dump() + " is out of range");
  return value.get<int>();
}

}  // namespace

const char* SwipeDirectionName(TutorialInfo::SwipeDirection direction) {
  switch (direction) {
    case TutorialInfo::SwipeDirection::Left: return "Left";
    case TutorialInfo::SwipeDirection::Top: return "Top";
    case TutorialInfo::SwipeDirection::Right: return "Right";
    case TutorialInfo::SwipeDirection::Down: return "Down";
  }
  return "Left";
}

std::optional<TutorialInfo::SwipeDirection> ParseSwipeDirection(std::string_view name) {
  using D = TutorialInfo::SwipeDirection;
  // Compares with the names SwipeDirectionName gives, so reading and writing agree; the match is
  // exact, and "left" finds nothing. A new direction has to be added both to this list and to that
  // switch.
  for (D d : {D::Left, D::Top, D::Right, D::Down})
    if (name == SwipeDirectionName(d)) return d;
  return std::nullopt;
}

const TutorialInfo* TutorialDatabase::GetTutorial(const Tarnwick::Level* level) const {
  for (const TutorialInfo& t : tutorials_)
    if (t.Level() == level) return &t;
  return nullptr;
}

std::unique_ptr<TutorialDatabase> ParseTutorialDatabase(const json& document, std::string_view source,
                                                        const Tarnwick::LevelDatabase& levels) {
  const json& list = Member(document, source, "top level", "tutorials");
  if (!list.is_array()) Fail(source, "tutorials: expected an array");
  std::vector<TutorialInfo> tutorials;
  std::map<int, size_t> seen;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = "tutorials[" + std::to_string(i) + "]";
    const json& entry = list[i];
    const int levelIndex = Index(Member(entry, source, where, "level"), source, where + ".level");
    const Tarnwick::Level* level = levels.GetLevel(levelIndex);
    if (!level)
      Fail(source, where + ".level: no level " + std::to_string(levelIndex) + " (the database holds " +
                       std::to_string(levels.LevelsCount()) + ")");
    // emplace leaves an existing entry untouched, so on a duplicate it->second is still the index
    // of the earlier tutorial, which the message names.
    if (auto [it, fresh] = seen.emplace(levelIndex, i); !fresh)
      Fail(source, where + ".level: level " + std::to_string(levelIndex) + " already has a tutorial (tutorials[" +
                       std::to_string(it->second) + "])");
    const json& steps = Member(entry, source, where, "steps");
    if (!steps.is_array()) Fail(source, where + ".steps: expected an array");
    if (steps.empty()) Fail(source, where + ".steps: a tutorial needs at least one step");
    const int cars = static_cast<int>(level->MovableObjects().size());
    std::vector<TutorialInfo::TutorialStep> parsed;
    for (size_t s = 0; s < steps.size(); ++s) {
      const std::string at = where + ".steps[" + std::to_string(s) + "]";
      const int carId = Index(Member(steps[s], source, at, "carId"), source, at + ".carId");
      // Index has already refused negatives, so the upper bound is enough: with 3 cars, ids 0 to 2
      // pass and 3 fails.
      if (carId >= cars)
        Fail(source, at + ".carId: level " + std::to_string(levelIndex) + " has " + std::to_string(cars) + " cars, no car " +
                         std::to_string(carId));
      const json& direction = Member(steps[s], source, at, "direction");
      std::optional<TutorialInfo::SwipeDirection> d;
      // A value that is not a string leaves d empty and so meets the same failure as an unknown
      // name.
      if (direction.is_string()) d = ParseSwipeDirection(direction.get<std::string>());
      if (!d) Fail(source, at + ".direction: " + direction.dump() + " is not one of \"Left\", \"Top\", \"Right\", \"Down\"");
      parsed.emplace_back(carId, *d);
    }
    tutorials.emplace_back(level, std::move(parsed));
  }
  return std::make_unique<TutorialDatabase>(std::move(tutorials));
}

std::unique_ptr<TutorialDatabase> LoadTutorialDatabase(const std::filesystem::path& file, const Tarnwick::LevelDatabase& levels) {
  return ParseTutorialDatabase(Tarnwick::ReadJsonFile(file), file.string(), levels);
}
