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

#include "engine/Contract.h"
#include "engine/Engine.h"
#include "engine/Math.h"

class btDiscreteDynamicsWorld;
class btActionInterface;

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class PhysicsWorld;

// The mask of one layer 0..31; another number is a contract breach and gives no layer.
constexpr uint32_t LayerMask(int layer) {
  if (layer >= 0 && layer <= 31) return 1u << static_cast<uint32_t>(layer);
  ENGINE_EXPECT(false, "LayerMask takes a layer 0..31 (see Layers::)");
  return 0;
}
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
  // The same into `out` (cleared first), so a caller that keeps it allocates nothing per query.
  static void OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask, std::vector<Collider*>& out,
                         QueryTriggers triggers = QueryTriggers::Ignore);
  static bool CheckBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
                       QueryTriggers triggers = QueryTriggers::Ignore);

  // Brings the world up to date with every transform and collider now (steps and queries do this).
  void SyncTransforms();

  ~Physics() override;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class RaycastVehicle;
  Physics();
  void OnPhysicsStep(float dt) override;
  void OnObjectDestroyed(SceneObject& object) override;
  void OnReset() override;
  btDiscreteDynamicsWorld* BulletWorld();
  void AddAction(btActionInterface* action);
  void RemoveAction(btActionInterface* action);
  PhysicsWorld& Impl() { return *world_; }
  std::unique_ptr<PhysicsWorld> world_;
};

// A vehicle on the ray-cast model: wheels hang from the chassis body on springs, each a ray
// down from its connection point that finds the ground among what the chassis collides with
// (never the car itself or a trigger). The chassis stands still while its body is kinematic.
struct VehicleWheel {
  Vec3 connection;  // in the chassis' own space
  float suspensionRestLength = 0.3f;
  float radius = 0.35f;
  bool steers = false;
  float rollInfluence = 0.1f;
};

struct VehicleTuning {
  float suspensionStiffness = 20.f;
  float suspensionCompression = 2.3f;  // damping while the spring compresses
  float suspensionDamping = 4.4f;      // damping while it relaxes
  float maxSuspensionTravel = 0.5f;    // metres
  float frictionSlip = 10.5f;
  float maxSuspensionForce = 6000.f;
};

class RaycastVehicle {
 public:
  // A vehicle on `chassis`, or null while the chassis takes no part in the world.
  static std::unique_ptr<RaycastVehicle> Create(RigidBody& chassis, const VehicleTuning& tuning,
                                                const std::vector<VehicleWheel>& wheels);
  ~RaycastVehicle();
  RaycastVehicle(const RaycastVehicle&) = delete;
  RaycastVehicle& operator=(const RaycastVehicle&) = delete;

  // False once the chassis' body was rebuilt (its kind or mass changed): make a new vehicle.
  bool OnItsChassis() const;
  // Takes part in the physics steps or not.
  void SetActive(bool active);

  int WheelCount() const;
  void SetSteering(int wheel, float degrees);
  void SetEngineForce(int wheel, float force);
  // Brake impulse for one step.
  void SetBrake(int wheel, float impulse);
  bool WheelOnGround(int wheel) const;
  // The wheel's pose in the world, with its steering and spin.
  Vec3 WheelPosition(int wheel) const;
  Quat WheelRotation(int wheel) const;

 private:
  struct State;
  explicit RaycastVehicle(std::unique_ptr<State> s);
  std::unique_ptr<State> s_;
};

}  // namespace engine
