// One physics step of a full 15 x 15 lot: 40 kinematic car boxes driving along their rows by
// setting their transforms, as the puzzle moves them, among 40 static obstacle boxes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/Collider.h"
#include "engine/Engine.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace {

using namespace engine;

struct Lot {
  std::vector<SceneObject*> cars;
  std::vector<float> phase;
};

Lot BuildLot() {
  Engine::Reset();
  Lot lot;
  SceneObject* floor = SceneObject::Create("floor");
  floor->GetTransform().SetPosition({7.5f, -0.5f, 7.5f});
  floor->AddComponent<BoxCollider>()->SetSize({15, 1, 15});
  // Obstacles on the odd columns of every third row, cars in the rows between.
  int placed = 0;
  for (int row = 0; row < 15 && placed < 40; row += 3)
    for (int col = 1; col < 15 && placed < 40; col += 2, ++placed) {
      SceneObject* o = SceneObject::Create("obstacle");
      o->SetLayer(9);
      o->GetTransform().SetPosition({col + 0.5f, 0.5f, row + 0.5f});
      o->AddComponent<BoxCollider>()->SetSize({0.9f, 1, 0.9f});
    }
  for (int i = 0; i < 40; ++i) {
    SceneObject* car = SceneObject::Create("car");
    car->SetLayer(8);
    int row = 1 + (i % 10) / 2 * 3 + (i % 2);
    car->GetTransform().SetPosition({1.f + (i / 10) * 3.5f, 0.5f, row + 0.5f});
    auto* rb = car->AddComponent<RigidBody>();
    rb->SetKinematic(true);
    car->AddComponent<BoxCollider>()->SetSize({1.9f, 0.8f, 0.9f});
    lot.cars.push_back(car);
    lot.phase.push_back(0.37f * i);
  }
  Engine::Get().Frame();
  return lot;
}

void BM_PhysicsStep(benchmark::State& state) {
  Lot lot = BuildLot();
  Physics& physics = Physics::World();
  float t = 0;
  for (auto _ : state) {
    t += Time::kFixedDelta;
    for (size_t i = 0; i < lot.cars.size(); ++i) {
      Transform& tr = lot.cars[i]->GetTransform();
      Vec3 p = tr.Position();
      p.x = 7.5f + 6.f * std::sin(0.8f * t + lot.phase[i]);
      tr.SetPosition(p);
    }
    static_cast<EngineSystem&>(physics).OnPhysicsStep(Time::kFixedDelta);  // one step, as the frame runs it
  }
  Engine::Reset();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
