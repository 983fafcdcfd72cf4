// Reading the puzzle's data assets: the level database with its catalogues, single level files
// and the tuning asset. Every failure is an DataFileError whose message names the file and the
// entry, e.g. "levels/level_003.json: movableObjects[2] (car_1x3 at (4,1) angle 90): covers cell
// (5,1) outside the 5x8 lot".
//
// Database: {"movableObjects": [{"key": "car_1x2", "shopIndex": 0, "size": [1, 2],
//             "horizontalOffset": 0.1, "verticalOffset": 0.05, "texture": "..."}, ...],
//            "obstacles": [ same shape, extra fields kept ], "levels": ["levels/level_000.json", ...]}
//   Level paths are relative to the database file and stay inside its folder.
// Level:    {"name": "optional", "size": [6, 8],
//            "movableObjects": [{"kind": "car_1x2", "position": [3, 4], "angle": 0}, ...],
//            "obstacles": [{"kind": "cone_1x1", "position": [0, 0], "angle": 90}, ...]}
// Tuning:   {"maxSpeed": 20, "acceleration": 40,
//            "collisionData": [{"easeFunction": 2, "duration": 0.1, "offset": 8}, ...]}
#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "src/common/DataFile.h"
#include "src/puzzle/core/GameConfigurations.h"
#include "src/puzzle/core/LevelDatabase.h"

namespace Tarnwick {

// The catalogues and every listed level, each level fully checked. Without `skipped` the first
// problem throws; with it, a bad catalogue kind, level entry or level file is left out and its
// message added there, so that one damaged level does not take the others with it (a database
// left with no level still throws).
std::unique_ptr<LevelDatabase> LoadLevelDatabase(const std::filesystem::path& file,
                                                 std::vector<std::string>* skipped = nullptr);

// One level, kinds resolved in the catalogue and placements checked (lot size, angles, cells
// inside the lot, no two placements on one cell); throws on the first problem.
std::unique_ptr<Level> LoadLevelFile(const std::filesystem::path& file, const LevelDatabase& catalogue);

// Like LoadLevelFile but only the structure is checked (JSON, fields, known kinds), so that a
// tool can list every placement problem with ValidateLevel.
std::unique_ptr<Level> ReadLevelFile(const std::filesystem::path& file, const LevelDatabase& catalogue);
// The same from parsed JSON; `source` names the origin in messages.
std::unique_ptr<Level> ReadLevel(const nlohmann::json& json, std::string_view source, const LevelDatabase& catalogue);

// Every problem of the level: no cars at all (it could never be won), then every placement
// problem in file order (cars first, then obstacles), each as
// "movableObjects[2] (car_1x3 at (4,1) angle 90): covers cell (5,1) outside the 5x8 lot".
// Empty for a sound level.
std::vector<std::string> ValidateLevel(const Level& level);

// How messages name a placement: "movableObjects[2] (car_1x3 at (4,1) angle 90)".
std::string PlacementLabel(std::string_view list, size_t index, const CatalogueKind& kind, GridCell position, int angle);

std::unique_ptr<GameConfigurations> LoadGameConfigurations(const std::filesystem::path& file);
std::unique_ptr<GameConfigurations> ParseGameConfigurations(const nlohmann::json& json, std::string_view source);

}  // namespace Tarnwick
