// The physics world: rigid bodies and colliders on Bullet, stepped with the engine's fixed step.
//
// Contents: layer collision matrix, gravity, contact and trigger records, ray casts, line casts
// and box overlap tests with layer masks, and the hooks the game kit's vehicle uses.
//
// Contacts and trigger crossings are gathered after each step and then delivered, on the main
// thread, to the live components of the collider's own object and of the object carrying its
// rigid body (when that is another object): OnContactEnter once per new touching pair of
// colliders, OnTriggerEnter once per crossing when either collider is a trigger.
// Transforms set between steps (or between queries) are picked up by the next step or query.
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"

class btDiscreteDynamicsWorld;
class btActionInterface;

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class PhysicsWorld;

constexpr uint32_t LayerMask(int layer) { return 1u << static_cast<uint32_t>(layer & 31); }
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Whether a query sees trigger colliders. Rays and box tests look for solid things by default.
enum class QueryTriggers { Ignore, Collide };

struct ContactPoint {
  Vec3 point;       // world position, halfway between the two surfaces
  Vec3 normal;      // unit, pointing from the other collider towards this one
  float separation = 0;  // negative while the colliders overlap
};

// One new touching pair, as seen from one side. Everything but `thisCollider` describes the other.
struct Contact {
  static constexpr int kMaxPoints = 4;
  Collider* collider = nullptr;      // the other collider
  SceneObject* object = nullptr;     // its own scene object
  SceneObject* bodyObject = nullptr; // the object carrying its rigid body, or `object` without one
  RigidBody* rigidBody = nullptr;    // its rigid body, or null for a static collider
  Collider* thisCollider = nullptr;
  Vec3 point;                        // mean of the contact points
  Vec3 normal;                       // mean normal, from the other towards this one
  Vec3 relativeVelocity;             // this body's velocity minus the other's, going into the step
  ContactPoint points[kMaxPoints];
  int pointCount = 0;
};

struct RaycastHit {
  Collider* collider = nullptr;
  SceneObject* object = nullptr;      // the collider's own scene object
  SceneObject* bodyObject = nullptr;  // the object carrying its rigid body, or `object`
  RigidBody* rigidBody = nullptr;
  Vec3 point;
  Vec3 normal;
  float distance = 0;
};

class Physics final : public EngineSystem {
 public:
  // The world, created on first use and registered with the engine.
  static Physics& World();

  // Layers 0..31 are the scene objects' layers; every pair collides unless switched off here.
  static void SetLayerCollision(int a, int b, bool collide);
  static bool GetLayerCollision(int a, int b);
  static void SetGravity(Vec3 g);
  static Vec3 Gravity();

  // Closest hit along the ray within maxDistance (kInfinity for unlimited). A ray starting
  // inside a collider does not hit that collider.
  static bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit = nullptr,
                      QueryTriggers triggers = QueryTriggers::Ignore);
  static bool Linecast(Vec3 from, Vec3 to, uint32_t layerMask, RaycastHit* hit = nullptr,
                       QueryTriggers triggers = QueryTriggers::Ignore);
  // Colliders overlapping the oriented box, each listed once. Faces that merely meet (a car in
  // the neighbouring cell) do not count.
  static std::vector<Collider*> OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
                                           QueryTriggers triggers = QueryTriggers::Ignore);
  static bool CheckBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
                       QueryTriggers triggers = QueryTriggers::Ignore);

  // For the game kit's vehicle: the Bullet world, and per-step actions run inside its step.
  btDiscreteDynamicsWorld* BulletWorld();
  void AddAction(btActionInterface* action);
  void RemoveAction(btActionInterface* action);
  // Brings Bullet up to date with every transform and collider now (steps and queries do this).
  void SyncTransforms();

  PhysicsWorld& Impl() { return *world_; }

  ~Physics() override;
  void OnPhysicsStep(float dt) override;
  void OnObjectDestroyed(SceneObject& object) override;
  void OnReset() override;

 private:
  Physics();
  std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace engine
