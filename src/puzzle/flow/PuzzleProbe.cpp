/*
 * Reports the state of the running puzzle as JSON and finds the screen point at which a car can be
 * pressed. Register hooks Dump into the engine's dump; Dump collects the game values, merges in
 * the cars and obstacles from Lot and finishes with the values registered through AddKey. Lot
 * walks the level's records and pairs each with the element placed from it, so an entry's index is
 * its place in the level's list, and CarScreenPoint takes that same index. Apart from the table of
 * extra keys nothing is stored: each call reads the state anew.
 */
#include "src/puzzle/flow/PuzzleProbe.h"

#include <cmath>
#include <map>

#include "engine/Collider.h"
#include "engine/Dump.h"
#include "engine/SceneObject.h"
#include "src/puzzle/core/Placement.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/ObstacleController.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "src/puzzle/presentation/CameraController.h"

namespace PuzzleProbe {

namespace {

// The table is built on first use, so AddKey works even when called during another file's static
// initialisation.
std::map<std::string, std::function<nlohmann::json()>>& ExtraKeys() {
  static std::map<std::string, std::function<nlohmann::json()>> keys;
  return keys;
}

nlohmann::json Pair(GridCell c) { return nlohmann::json::array({c.x, c.y}); }

// The anchor cell under a placed element, from where it stands now: placement is a translation
// by (X, 0, -Y) of the placement at cell (0, 0).
GridCell CellAt(Vec3 position, GridCell footprint, int angle, int levelHeight) {
  // Subtracting the placement at cell (0, 0) cancels the offset that footprint and angle add. With
  // an origin of x 0.5, z 5.5, an element at x 3.4, z 3.5 gives 2.9 and 2.0, so cell (3, 2). An
  // element between two cells reports the nearer one, and one beyond the lot's edge may report a
  // cell outside the level.
  const Vec3 origin = Tarnwick::PlaceElement(footprint, {0, 0}, angle, levelHeight).position;
  return {static_cast<int32_t>(std::lround(position.x - origin.x)), static_cast<int32_t>(std::lround(origin.z - position.z))};
}

// One element of the level's list: where its object stands now, or where it was placed when the
// object is gone.
template <class Record, class Element>
nlohmann::json Entry(int index, const Record& record, const std::string& kind, GridCell footprint, const Element* element,
                     int levelHeight) {
  // The angle comes from the record, and the covered cells are worked out with it; only the yaw
  // follows a placed object that has turned.
  const int angle = record.Angle();
  const Vec3 position = element ? element->GetTransform().Position()
                                : Tarnwick::PlaceElement(footprint, record.Position(), angle, levelHeight).position;
  const GridCell cell = element ? CellAt(position, footprint, angle, levelHeight) : record.Position();
  nlohmann::json cells = nlohmann::json::array();
  for (GridCell c : Tarnwick::CoveredCells(footprint, cell, angle)) cells.push_back(Pair(c));
  return {{"index", index},
          {"kind", kind},
          {"cell", Pair(cell)},
          {"angle", angle},
          {"cells", cells},
          {"position", {position.x, position.y, position.z}},
          {"yaw", element ? element->GetTransform().EulerAngles().y : static_cast<float>(angle)},
          {"active", element && element->GetObject().ActiveInHierarchy()}};
}

// Tells a car still on the lot from one that has left, since CarOfEntry returns both.
bool Listed(const MovableController* car) {
  for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i)
    if (LevelObjectsSpawner::GetCar(i) == car) return true;
  return false;
}

// Goes by the records, not the spawner's list, so a car that left or was not placed keeps its
// entry and the indices of the others don't shift.
nlohmann::json Cars(const Tarnwick::Level& level) {
  nlohmann::json list = nlohmann::json::array();
  const auto& records = level.MovableObjects();
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& kind = records[i].MovableObject();
    const MovableController* car = LevelObjectsSpawner::CarOfEntry(static_cast<int>(i));
    nlohmann::json e = Entry(static_cast<int>(i), records[i], kind.Key(), kind.Size(), car, level.Size().y);
    // A car that has left keeps its object in the pool, inactive, until the next level.
    const bool onLot = car && e["active"].get<bool>() && Listed(car);
    e["active"] = onLot;
    // A null car makes onLot false, and the short circuit then keeps these lines from
    // dereferencing it.
    e["moving"] = onLot && car->IsMoving();
    e["finishing"] = onLot && car->IsFinishing();
    e["interactable"] = onLot && car->IsInteractable();
    // Merged last, so a key from the car's own dump replaces one of the same name set above.
    if (car) e.update(car->DumpState());
    list.push_back(std::move(e));
  }
  return list;
}

nlohmann::json Obstacles(const Tarnwick::Level& level) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < level.ObstaclesCount(); ++i) {
    const Tarnwick::ObstacleData& record = level.GetObstacle(i);
    const ObstacleController* obstacle = LevelObjectsSpawner::ObstacleOfEntry(i);
    nlohmann::json e = Entry(i, record, record.Obstacle().Key(), record.Obstacle().Size(), obstacle, level.Size().y);
    e["moving"] = obstacle && obstacle->isMoving;
    // Constant for obstacles, so that their entries carry the same keys as those of cars.
    e["finishing"] = false;
    e["interactable"] = false;
    list.push_back(std::move(e));
  }
  return list;
}

}  // namespace

nlohmann::json Dump() {
  // Without a game controller the whole section is a JSON null, not an object with missing keys.
  if (!GameController::Instance()) return nullptr;
  nlohmann::json d = {{"actualLevel", GameController::ActualLevelId()},
                      {"currentLevel", GameController::CurrentLevelId()},
                      {"coins", GameController::CoinsCount()},
                      {"startStage", GameController::StartStage()},
                      {"winStage", GameController::WinStage()},
                      {"inputEnabled", UITouchHandler::Enabled()},
                      {"movesAmount", UITouchHandler::movesAmount}};
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  d["levelSize"] = level ? Pair(level->Size()) : nlohmann::json(nullptr);
  d.update(Lot());
  // A default that stays unless a function registered as "hint" returns a value, because null
  // results are skipped below. Any other registered name likewise overrides a key already set.
  d["hint"] = nullptr;
  for (const auto& [name, value] : ExtraKeys())
    if (nlohmann::json v = value(); !v.is_null()) d[name] = std::move(v);
  return d;
}

nlohmann::json Lot() {
  const Tarnwick::Level* level = LevelController::CurrentLevel();
  return {{"cars", level ? Cars(*level) : nlohmann::json::array()}, {"obstacles", level ? Obstacles(*level) : nlohmann::json::array()}};
}

void Register() { engine::Dump::AddSection("puzzle", Dump); }

// Registering a name again replaces its function. It runs at each dump, so whatever it captures
// must live as long as it stays registered.
void AddKey(const std::string& name, std::function<nlohmann::json()> value) { ExtraKeys()[name] = std::move(value); }

std::optional<Vec2> CarScreenPoint(int index) {
  const MovableController* car = LevelObjectsSpawner::CarOfEntry(index);
  if (!car || !car->GetObject().ActiveInHierarchy() || !Listed(car)) return std::nullopt;
  engine::Camera* camera = CameraController::MainCamera();
  if (!camera) return std::nullopt;
  // Aim at the middle of the car's roof, the part a player sees and presses: the ground under the
  // car lies, seen from the near side, behind the roof of any car in the row in front of it.
  Vec3 aim = car->GetTransform().Position();
  // The roof's middle lies half the box height above its centre, in the part's local space: centre
  // y 0.5 and height 1 give y 1. Without a box collider the aim stays at the car's own position.
  if (car->collidablePart)
    if (const auto* box = car->collidablePart->GetComponent<engine::BoxCollider>())
      aim = car->collidablePart->GetTransform().TransformPoint(box->Center() + Vec3{0, box->Size().y * 0.5f, 0});
  const Vec3 screen = camera->WorldToScreenPoint(aim);
  if (screen.z <= 0) return std::nullopt;
  return Vec2{screen.x, screen.y};
}

}  // namespace PuzzleProbe
