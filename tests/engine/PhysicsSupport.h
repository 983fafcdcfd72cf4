// Small scene helpers shared by the physics tests.
#pragma once
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace physics_test {

// Counts what the physics world tells its object.
class Recorder final : public engine::Component {
 public:
  void OnContactEnter(const engine::Contact& c) override { contacts.push_back(c); }
  void OnTriggerEnter(engine::Collider& other) override { triggers.push_back(&other); }
  std::vector<engine::Contact> contacts;
  std::vector<engine::Collider*> triggers;
};

// Moves its object by setting the transform every fixed step, the way the puzzle's cars move.
class Mover final : public engine::Component {
 public:
  void OnFixedStep() override {
    engine::Transform& t = GetTransform();
    engine::Vec3 p = t.Position();
    engine::Vec3 to = target - p;
    float step = speed * engine::Time::kFixedDelta;
    t.SetPosition(to.Length() <= step ? target : p + to.Normalized() * step);
  }
  engine::Vec3 target;
  float speed = 5.f;
};

inline engine::SceneObject* Box(const char* name, engine::Vec3 pos, engine::Vec3 size = {1, 1, 1}, int layer = 0,
                                engine::Transform* parent = nullptr) {
  auto* o = engine::SceneObject::Create(name, parent);
  o->SetLayer(layer);
  if (parent) {
    o->GetTransform().SetLocalPosition(pos);
  } else {
    o->GetTransform().SetPosition(pos);
  }
  o->AddComponent<engine::BoxCollider>()->SetSize(size);
  return o;
}

inline engine::RigidBody* Kinematic(engine::SceneObject* o) {
  auto* rb = o->AddComponent<engine::RigidBody>();
  rb->SetKinematic(true);
  return rb;
}

}  // namespace physics_test
