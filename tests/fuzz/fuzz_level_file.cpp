// Feeds arbitrary bytes to the level loader as a level file, through the file reader the game
// uses (size and nesting limits, number ranges): it must accept or reject with an DataFileError,
// never crash, overflow or allocate what a size field claims. Levels it accepts go
// on to the validator and, when small, to the solver, which must agree with the validator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "src/puzzle/core/LevelAssets.h"
#include "src/puzzle/core/LevelDatabase.h"
#include "src/puzzle/core/LevelSolver.h"
#include "src/puzzle/core/MovableObject.h"
#include "src/puzzle/core/Obstacle.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

const Tarnwick::LevelDatabase& Catalogue() {
  static const auto db = [] {
    auto car = [](const char* key, int shop, GridCell size) {
      return std::make_shared<const MovableObject>(key, shop, Tarnwick::FieldElement("", 0.1f, 0.05f, size));
    };
    auto obstacle = [](const char* key, int shop, GridCell size) {
      return std::make_shared<const Obstacle>(key, shop, Tarnwick::FieldElement("", 0.2f, 0.2f, size));
    };
    return std::make_unique<Tarnwick::LevelDatabase>(
        std::vector<std::shared_ptr<const MovableObject>>{car("car_1x2", 0, {1, 2}), car("car_1x3", 1, {1, 3}),
                                                           car("truck_2x3", 2, {2, 3})},
        std::vector<std::shared_ptr<const Obstacle>>{obstacle("cone_1x1", 0, {1, 1}),
                                                      obstacle("planter_2x2", 1, {2, 2})});
  }();
  return *db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Log::SetEcho(engine::LogLevel::Error, false);
  engine::Log::Clear();
  const std::string file = fuzzsupport::HoldInFile(data, size);
  std::unique_ptr<Tarnwick::Level> level;
  try {
    level = Tarnwick::ReadLevelFile(file, Catalogue());
  } catch (const DataFileError&) {
    return 0;
  }
  bool valid = Tarnwick::ValidateLevel(*level).empty();
  // The full load is the structural one plus the validator: they must agree.
  bool loads = true;
  try {
    (void)Tarnwick::LoadLevelFile(file, Catalogue());
  } catch (const DataFileError&) {
    loads = false;
  }
  if (loads != valid) std::abort();
  GridCell lot = level->Size();
  if (valid && lot.x <= 8 && lot.y <= 8 && level->MovableObjects().size() <= 12) {
    Tarnwick::SolveOptions options;
    options.maxStates = 20'000;
    Tarnwick::SolveResult result = Tarnwick::SolveLevel(*level, options);
    // A sequence the solver offers must really clear the lot.
    if (result.solved) {
      Tarnwick::LotModel model(*level);
      auto state = model.Start();
      for (const auto& move : result.moves) {
        auto outcome = model.Apply(state, move);
        if (!outcome.legal || outcome.hitsGranny) std::abort();
        state = outcome.next;
      }
      for (uint8_t position : state)
        if (position != Tarnwick::LotModel::kGone) std::abort();
      if (static_cast<int>(result.moves.size()) != result.minMoves) std::abort();
    }
  }
  return 0;
}
