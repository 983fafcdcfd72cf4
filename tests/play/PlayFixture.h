// Small lots for the play tests: car and obstacle kinds, records, and the real templates placed
// on a lot of a given size without the rest of the game around them.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/PuzzleTemplates.h"
#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Time.h"
#include "src/puzzle/core/Level.h"
#include "src/puzzle/play/MovableController.h"
#include "src/puzzle/play/ObstacleController.h"

namespace play_test {

inline std::shared_ptr<const MovableObject> CarKind(const std::string& key, GridCell size) {
  return std::make_shared<MovableObject>(key, 0, Tarnwick::FieldElement("", 0, 0, size));
}

inline std::shared_ptr<const Obstacle> ObstacleKind(const std::string& key, GridCell size,
                                                    nlohmann::json extra = nlohmann::json::object()) {
  return std::make_shared<Obstacle>(key, 0, Tarnwick::FieldElement("", 0, 0, size), std::move(extra));
}

// A car of the classic skin of that kind ("car_1x2", "car_1x3", "truck_2x3") placed on the lot.
inline MovableController* PlaceCar(const std::string& kind, GridCell cell, int angle, GridCell lot) {
  static const GridCell sizes[] = {{1, 2}, {1, 3}, {2, 3}};
  const GridCell size = kind == "car_1x2" ? sizes[0] : kind == "car_1x3" ? sizes[1] : sizes[2];
  const engine::Template* tpl = engine::Templates::Find(content::CarTemplateKey("classic", kind));
  EXPECT_NE(tpl, nullptr) << kind;
  if (!tpl) return nullptr;
  auto* car = engine::Instantiate(*tpl)->GetComponent<MovableController>();
  // As if taken from a pool some frames ago: the car has started.
  engine::Engine::Get().Frame(1.f / 60.f);
  car->Init(Tarnwick::MovableObjectData(CarKind(kind, size), cell, angle), lot);
  return car;
}

inline ObstacleController* PlaceObstacle(const std::string& kind, GridCell size, GridCell cell, int angle, GridCell lot,
                                         nlohmann::json extra = nlohmann::json::object()) {
  const engine::Template* tpl = engine::Templates::Find(content::ObstacleTemplateKey("town", kind));
  EXPECT_NE(tpl, nullptr) << kind;
  if (!tpl) return nullptr;
  auto* obstacle = engine::Instantiate(*tpl)->GetComponent<ObstacleController>();
  obstacle->Init(Tarnwick::ObstacleData(ObstacleKind(kind, size, std::move(extra)), cell, angle), lot);
  return obstacle;
}

// A static wall along one side of the lot, outside it.
inline engine::SceneObject* Wall(Vec3 centre, Vec3 size) {
  auto* wall = engine::SceneObject::Create("wall");
  wall->GetTransform().SetPosition(centre);
  wall->AddComponent<engine::BoxCollider>()->SetSize(size);
  return wall;
}

// Runs frames of 1/60 s until `done` holds or `seconds` have passed; false on time-out.
template <class Done>
bool RunUntil(Done done, float seconds) {
  const int frames = static_cast<int>(seconds * 60.f) + 1;
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    engine::Engine::Get().Frame(1.f / 60.f);
  }
  return done();
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Reset();
    content::RegisterPuzzleTemplates();
  }
};

inline void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace play_test
