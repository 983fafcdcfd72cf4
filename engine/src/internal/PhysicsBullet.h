// Physics internals shared by the world, the collider and body components and the vehicle:
// Bullet conversions and the world's bookkeeping. Game code and the kit use Physics.h instead.
#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Collider.h"
#include "engine/Math.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"

namespace engine {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// The user pointer of every Bullet object the world adds: what it stands for.
struct ProxyInfo {
  Collider* collider = nullptr;  // a collider with its own Bullet object, else null (a body's compound)
  RigidBody* body = nullptr;     // the body it belongs to, null for a static collider
  uint32_t layerBits = 0;        // layers of the colliders inside
};

class PhysicsWorld {
 public:
  PhysicsWorld();
  ~PhysicsWorld();

  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(RigidBody& rb);
  void RemoveBody(RigidBody& rb);
  // Re-adds a body whose kind (kinematic, mass) changed.
  void BodyPropsChanged(RigidBody& rb);

  // Which collider of a Bullet object a contact or ray hit refers to (child index for compounds).
  static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
  static uint32_t ColliderLayerBit(const Collider& c);

  void Sync();
  void Step(float dt);
  void Reset();
  void ForgetObject(SceneObject& object);

  void SetLayerCollision(int a, int b, bool collide);
  bool LayersCollide(uint32_t bitsA, uint32_t bitsB) const;
  bool GetLayerCollision(int a, int b) const { return (matrix_[a & 31] >> (b & 31)) & 1u; }
  void SetGravity(Vec3 g);
  Vec3 Gravity() const { return gravity_; }

  btDiscreteDynamicsWorld* World() { return world_.get(); }
  void AddAction(btActionInterface* a);
  void RemoveAction(btActionInterface* a);

 private:
  struct Touch {
    uint64_t key;
    Collider* a;
    Collider* b;
    ContactPoint point;  // normal points from b towards a
    bool pushed;         // the solver pushed the bodies apart here
    uint32_t order;      // as gathered: keeps the sort by key stable without a buffer
  };
  // A pair that touches, or touched within the last few steps (then counting the steps it has
  // been apart), sorted by key.
  struct Pair {
    uint64_t key;
    Collider* a;
    Collider* b;
    int stepsApart;
  };
  struct Event {
    Ref<Collider> a, b;
    bool trigger;
    ContactPoint points[Contact::kMaxPoints];
    int pointCount;
  };

  void Build();
  void Teardown();
  void SyncBody(RigidBody& rb);
  void SyncCollider(Collider& c);
  RigidBody* FindOwner(Collider& c) const;
  void Detach(Collider& c);
  void Attach(Collider& c, RigidBody* owner);
  void AddStandalone(Collider& c);
  void RebuildCompound(RigidBody& rb);
  void ApplyBodyProps(RigidBody& rb);
  void AddToWorld(RigidBody& rb);
  void RemoveFromWorld(RigidBody& rb);
  void ReaddStandalone(Collider& c);
  void CleanPairs(btCollisionObject* o);
  void CollectTouches();
  void KeepParting(const Pair& pair);
  static bool Rocks(const Collider& c);
  static bool WorldPose(const Collider& c, btTransform& pose);
  static float Gap(const Collider& a, const Collider& b);
  void Dispatch();
  void Deliver(Event& e, bool sideA);
  static Vec3 ContactVelocity(const Collider& c);

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<Collider*> colliders_;
  std::vector<RigidBody*> bodies_;
  std::vector<btActionInterface*> actions_;
  uint64_t epoch_ = 1;  // bumped when bodies come or go, so colliders look for their owner again
  uint32_t matrix_[32];
  Vec3 gravity_{0, -9.81f, 0};

  std::vector<Touch> touches_;
  std::vector<Pair> pairs_, nextPairs_;
  std::vector<Event> events_;
  std::vector<Ref<Component>> receivers_;  // of the contacts being delivered
};

}  // namespace engine
