// The puzzle scene on small levels of a test's own: the shipped templates, store catalogue and
// settings asset, and a level database built in code from a fixed catalogue of kinds.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/PuzzleInterface.h"
#include "content/PuzzleScene.h"
#include "content/PuzzleTemplates.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "src/puzzle/core/LevelDatabase.h"
#include "src/puzzle/flow/GameController.h"
#include "src/puzzle/flow/LevelController.h"
#include "src/puzzle/flow/LevelObjectsSpawner.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/ObstacleController.h"
#include "src/puzzle/play/UITouchHandler.h"
#include "tests/support/TempFolder.h"

namespace puzzle_scene {

struct Placed {
  const char* kind;
  GridCell position;
  int angle = 0;
};

class PuzzleSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    engine::Application::SetPersistentDataPath(folder_);
    engine::Screen::SetSize(1080, 1920);
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    auto kind = [](GridCell size) { return Tarnwick::FieldElement({}, 0.1f, 0.1f, size); };
    std::vector<std::shared_ptr<const ::MovableObject>> cars = {
        std::make_shared<::MovableObject>("car_1x2", 0, kind({1, 2})),
        std::make_shared<::MovableObject>("car_1x3", 1, kind({1, 3})),
        std::make_shared<::MovableObject>("truck_2x3", 2, kind({2, 3}))};
    std::vector<std::shared_ptr<const ::Obstacle>> obstacles = {
        std::make_shared<::Obstacle>("cone_1x1", 0, kind({1, 1})),
        std::make_shared<::Obstacle>("barrier_1x2", 1, kind({1, 2}))};
    levels_ = std::make_shared<Tarnwick::LevelDatabase>(std::move(cars), std::move(obstacles));
    // The settings store and the store controller, as the start-up scene leaves them.
    content::EnsurePuzzleServices();
  }

  void TearDown() override {
    engine::Engine::Reset();
  }

  const Tarnwick::Level& AddLevel(GridCell size, std::vector<Placed> cars, std::vector<Placed> obstacles = {}) {
    std::vector<Tarnwick::MovableObjectData> carRecords;
    for (const Placed& p : cars) carRecords.emplace_back(levels_->FindMovableObject(p.kind), p.position, p.angle);
    std::vector<Tarnwick::ObstacleData> obstacleRecords;
    for (const Placed& p : obstacles) obstacleRecords.emplace_back(levels_->FindObstacle(p.kind), p.position, p.angle);
    auto level = std::make_unique<Tarnwick::Level>(size, std::move(obstacleRecords), std::move(carRecords));
    const Tarnwick::Level& added = *level;
    levels_->AddLevel(std::move(level));
    return added;
  }

  // `count` small levels of two cars each, every one a different size so a test can tell them
  // apart: level i is (3, 4 + i).
  void AddSmallLevels(int count) {
    for (int i = 0; i < count; ++i) AddLevel({3, 4 + i}, {{"car_1x2", {0, 0}}, {"car_1x2", {2, 1}}});
  }

  // Builds the scene, as the shipped one on the test's levels, and runs its first frame, which
  // starts the game flow.
  void Start() {
    content::BuildPuzzleObjects(levels_, std::make_shared<GameConfigurations>());
    content::BuildPuzzleInterface();
    Run(1);
  }

  // The first tap: play starts and, a second later, input is back.
  void Play() {
    GameController::StartGame();
    RunSeconds(1.1f);
  }

  // The shipped scene on the shipped level `levelId`, played and taking swipes.
  void PlayShippedLevel(int levelId) {
    GameController::SetActualLevelId(levelId);
    GameController::SetCurrentLevelId(levelId);
    content::BuildPuzzleObjects(content::PuzzleLevels(), content::PuzzleConfigurations());
    content::BuildPuzzleInterface();
    Run(1);
    Play();
    // A large lot takes input back once its last car has popped in.
    for (int frame = 0; frame < 300 && !UITouchHandler::Enabled(); ++frame) Run(1);
    UITouchHandler::SetEnabled(true);
    ASSERT_EQ(LevelController::CurrentLevel(), content::PuzzleLevels()->GetLevel(levelId));
  }

  void Run(int frames) { engine::Engine::Get().RunFrames(frames); }
  void RunSeconds(float seconds) { engine::Engine::Get().RunSeconds(seconds); }

  static std::vector<MovableController*> ListedCars() {
    std::vector<MovableController*> out;
    for (int i = 0; i < LevelObjectsSpawner::MovablesCount(); ++i) out.push_back(LevelObjectsSpawner::GetCar(i));
    return out;
  }

  static int ActiveCars() {
    int n = 0;
    for (MovableController* car : ListedCars()) n += car && car->GetObject().ActiveInHierarchy();
    return n;
  }

  std::shared_ptr<Tarnwick::LevelDatabase> levels_;
  testsupport::TempFolder folder_{"puzzle"};
};

}  // namespace puzzle_scene
