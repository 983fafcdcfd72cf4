// The puzzle scene "Game": the camera, the game flow, the level controller and the spawner, on the
// level database, tuning, settings and store assets.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "src/puzzle/core/GameConfigurations.h"
#include "src/puzzle/core/LevelDatabase.h"

namespace engine {
struct Scene;
}
namespace Tarnwick {
class StoreDatabase;
}
class GameController;

namespace content {

// The puzzle's data assets, read once per process; a broken asset is reported in the log and
// replaced by an empty one, so the scene still opens.
std::shared_ptr<const Tarnwick::LevelDatabase> PuzzleLevels();
// A level database file as the game reads it: a bad level or entry is left out (logged with its
// file and entry) and the others play; a database that cannot be read at all gives no levels.
std::shared_ptr<const Tarnwick::LevelDatabase> LoadPuzzleLevels(const std::filesystem::path& file);
// Why the puzzle could not build its levels with the catalogue's default skins (a default skin
// without a template for a car or obstacle kind of the levels), or "" when it can.
std::string MissingSkinTemplates(const Tarnwick::StoreDatabase& store, const Tarnwick::LevelDatabase& levels);
// The catalogue the store falls back to when its asset is damaged: the two default skins.
const nlohmann::json& BuiltInStoreCatalogue();
std::shared_ptr<const GameConfigurations> PuzzleConfigurations();

// At start-up: a win left owed on its panel by a killed process is paid and the level moves on,
// before any scene shows a balance or the level. Without a debt nothing is loaded.
void PayOwedPuzzleWin();

// The settings store loaded and a store controller running, as a launch through the start-up
// scene leaves them; a scene opened directly (a fresh preference store) sets them up itself.
void EnsurePuzzleServices();

// Authored on the puzzle camera: the pitch and roll the framings keep, and the vertical field of
// view the horizontal one is computed from. The opening animation leaves the camera at its own end
// value, so the authored one must be that same value: a wider authored view would frame every lot
// for a view wider than the one the player gets, and cut the sides of the big lots off.
inline constexpr float kPuzzleCameraPitch = 60.f;
inline constexpr float kPuzzleCameraFov = 50.f;

// The scene's objects on the given assets (the scene uses the shipped ones; tests their own).
// Returns the game flow controller, which starts on the next frame.
GameController* BuildPuzzleObjects(std::shared_ptr<const Tarnwick::LevelDatabase> levels,
                                   std::shared_ptr<const GameConfigurations> configurations);
void BuildPuzzleScene(engine::Scene& scene);
void RegisterPuzzleScene();

}  // namespace content
