// The physics world on Bullet.
//
// Index: the public Physics calls; building the Bullet world and its pair filter; bodies and
// colliders entering and leaving; syncing transforms into Bullet; the step and the pose
// write-back; gathering touching pairs and delivering callbacks; queries.
//
// Every Bullet object gets group and mask "all" and one overlap filter decides the pairs: the
// layer matrix, no pairs inside one body, none between two static colliders. Kinematic bodies
// never sleep, otherwise Bullet stops testing them against static ones.
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include "engine/BlockPool.h"
#include "engine/Log.h"
#include "engine/SceneObject.h"
#include "internal/PhysicsBullet.h"

namespace engine {
namespace {

// A pair starts touching once its shapes overlap by a millimetre (faces that merely meet, like a
// car snapped back next to the car it hit, do not count) or once the solver pushes them apart
// (a dynamic body is kept from overlapping at all), and stays touching within a small gap, so a
// body resting on another does not report a new contact every time the solver lifts it.
constexpr float kEnterDistance = -1e-3f;
constexpr float kStayDistance = 0.005f;
// A dynamic body rocks against what it touched (a car on its springs against a wall): the gap
// opens by millimetres now and then, and Bullet drops the contact points of boxes that merely
// meet. Such a pair has parted only after a few steps with its surfaces further apart than a
// couple of centimetres. Bodies the game moves itself part as soon as they are moved apart.
constexpr float kSeparation = 0.02f;
constexpr int kPartingSteps = 5;
// Box overlap tests need real overlap: faces that merely meet (neighbouring cells) do not count.
constexpr float kOverlapSlop = 1e-4f;
constexpr float kMaxRayLength = 1e6f;
constexpr float kPoseEpsilon = 1e-6f;

// Bullet takes and frees small blocks all through a step: the collision algorithms and pair
// caches of pairs that come and go, broadphase nodes, contact queries. They come from the
// engine's block pool, so cars running into and out of each other do not go to the heap. Set
// before any Bullet object exists (static initialisation), so no block crosses allocators. The
// block's size is kept in front of it.
constexpr size_t kBlockHeader = alignof(std::max_align_t);
void* BulletAlloc(size_t bytes) {
  auto* block = static_cast<unsigned char*>(BlockPool::Take(bytes + kBlockHeader));
  *reinterpret_cast<size_t*>(block) = bytes;
  return block + kBlockHeader;
}
void BulletFree(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kBlockHeader;
  BlockPool::Give(block, *reinterpret_cast<size_t*>(block) + kBlockHeader);
}
[[maybe_unused]] const bool kBulletPooled = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), true);

uint64_t PairKey(uint32_t a, uint32_t b) { return (static_cast<uint64_t>(a) << 32) | b; }

const ProxyInfo* InfoOf(const btCollisionObject* o) { return o ? static_cast<const ProxyInfo*>(o->getUserPointer()) : nullptr; }

bool Near(Vec3 a, Vec3 b) { return (a - b).SqrLength() <= kPoseEpsilon * kPoseEpsilon; }
bool Near(Quat a, Quat b) {
  float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  return d >= 1.f - kPoseEpsilon;
}

class PairFilter final : public btOverlapFilterCallback {
 public:
  explicit PairFilter(const PhysicsWorld& w) : w_(w) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const ProxyInfo* a = InfoOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
    const ProxyInfo* b = InfoOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (!a->body && !b->body) return false;
    if (a->body == b->body) return false;
    return w_.LayersCollide(a->layerBits, b->layerBits);
  }

 private:
  const PhysicsWorld& w_;
};

bool QueryAccepts(const btBroadphaseProxy* proxy, uint32_t mask, QueryTriggers triggers) {
  const ProxyInfo* info = InfoOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  if (!info) return false;
  if (info->collider && info->collider->IsTrigger() && triggers == QueryTriggers::Ignore) return false;
  return (info->layerBits & mask) != 0;
}

}  // namespace

// ---- public calls -----------------------------------------------------------------------------

Physics::Physics() : world_(std::make_unique<PhysicsWorld>()) {}
Physics::~Physics() = default;

Physics& Physics::World() {
  static Physics* physics = [] {
    auto* p = new Physics();  // never freed, like the engine it plugs into
    Engine::Get().AddSystem(p);
    return p;
  }();
  return *physics;
}

void Physics::SetLayerCollision(int a, int b, bool collide) { World().world_->SetLayerCollision(a, b, collide); }
bool Physics::GetLayerCollision(int a, int b) { return World().world_->GetLayerCollision(a, b); }
void Physics::SetGravity(Vec3 g) { World().world_->SetGravity(g); }
Vec3 Physics::Gravity() { return World().world_->Gravity(); }

btDiscreteDynamicsWorld* Physics::BulletWorld() { return world_->World(); }
void Physics::AddAction(btActionInterface* action) { world_->AddAction(action); }
void Physics::RemoveAction(btActionInterface* action) { world_->RemoveAction(action); }
void Physics::SyncTransforms() { world_->Sync(); }

void Physics::OnPhysicsStep(float dt) { world_->Step(dt); }
void Physics::OnObjectDestroyed(SceneObject& object) { world_->ForgetObject(object); }
void Physics::OnReset() { world_->Reset(); }

// ---- the Bullet world -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() {
  std::fill(std::begin(matrix_), std::end(matrix_), kAllLayers);
  Build();
}

PhysicsWorld::~PhysicsWorld() { Teardown(); }

void PhysicsWorld::Build() {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  // Static colliders are refreshed one by one when they move; only active objects every step.
  world_->setForceUpdateAllAabbs(false);
  filter_ = std::make_unique<PairFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

void PhysicsWorld::Teardown() {
  while (!colliders_.empty()) RemoveCollider(*colliders_.back());
  while (!bodies_.empty()) RemoveBody(*bodies_.back());
  for (btActionInterface* a : actions_) world_->removeAction(a);
  actions_.clear();
  world_.reset();
  filter_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
}

void PhysicsWorld::Reset() {
  Teardown();
  std::fill(std::begin(matrix_), std::end(matrix_), kAllLayers);
  gravity_ = {0, -9.81f, 0};
  pairs_.clear();
  nextPairs_.clear();
  touches_.clear();
  events_.clear();
  Build();
}

void PhysicsWorld::ForgetObject(SceneObject& object) {
  // Components leave the world when disabled; this only catches what slipped past that.
  for (size_t i = colliders_.size(); i-- > 0;)
    if (&colliders_[i]->GetObject() == &object) RemoveCollider(*colliders_[i]);
  for (size_t i = bodies_.size(); i-- > 0;)
    if (&bodies_[i]->GetObject() == &object) RemoveBody(*bodies_[i]);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
  a &= 31;
  b &= 31;
  if (GetLayerCollision(a, b) == collide) return;
  if (collide) {
    matrix_[a] |= LayerMask(b);
    matrix_[b] |= LayerMask(a);
  } else {
    matrix_[a] &= ~LayerMask(b);
    matrix_[b] &= ~LayerMask(a);
  }
  // Pairs are filtered when they form: re-add everything so existing pairs obey the new matrix.
  for (RigidBody* rb : bodies_) {
    RemoveFromWorld(*rb);
    AddToWorld(*rb);
  }
  for (Collider* c : colliders_)
    if (c->standalone_) ReaddStandalone(*c);
}

bool PhysicsWorld::LayersCollide(uint32_t bitsA, uint32_t bitsB) const {
  for (uint32_t bits = bitsA; bits; bits &= bits - 1)
    if (matrix_[__builtin_ctz(bits)] & bitsB) return true;
  return false;
}

void PhysicsWorld::SetGravity(Vec3 g) {
  gravity_ = g;
  world_->setGravity(ToBt(g));
  for (RigidBody* rb : bodies_)
    if (!rb->kinematic_ && rb->useGravity_) {
      rb->body_->setGravity(ToBt(g));
      rb->body_->activate(true);
    }
}

void PhysicsWorld::AddAction(btActionInterface* a) {
  if (std::find(actions_.begin(), actions_.end(), a) != actions_.end()) return;
  actions_.push_back(a);
  world_->addAction(a);
}

void PhysicsWorld::RemoveAction(btActionInterface* a) {
  if (std::find(actions_.begin(), actions_.end(), a) == actions_.end()) return;
  std::erase(actions_, a);
  world_->removeAction(a);
}

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
  const ProxyInfo* info = InfoOf(object);
  if (!info) return nullptr;
  if (info->collider) return info->collider;
  if (!info->body) return nullptr;
  const auto& shapes = info->body->shapes_;
  if (shapes.size() == 1) return shapes[0];  // the body may use that shape directly
  if (childIndex < 0 || childIndex >= static_cast<int>(shapes.size())) return nullptr;
  return shapes[static_cast<size_t>(childIndex)];
}

uint32_t PhysicsWorld::ColliderLayerBit(const Collider& c) { return LayerMask(c.GetObject().Layer()); }

// ---- bodies and colliders coming and going ----------------------------------------------------

void PhysicsWorld::AddCollider(Collider& c) {
  if (c.inWorld_) return;
  c.inWorld_ = true;
  c.owner_ = nullptr;
  c.syncedEpoch_ = 0;  // not linked into Bullet until the next sync
  colliders_.push_back(&c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  if (!c.inWorld_) return;
  Detach(c);
  std::erase(colliders_, &c);
  // A collider that comes back while still touching something reports the contact again.
  std::erase_if(pairs_, [id = c.id_](const Pair& p) { return (p.key >> 32) == id || (p.key & 0xFFFFFFFFu) == id; });
  c.inWorld_ = false;
}

void PhysicsWorld::AddBody(RigidBody& rb) {
  if (rb.inWorld_) return;
  if (!rb.body_) {
    rb.compound_ = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass_, nullptr, rb.compound_.get());
    rb.body_ = std::make_unique<btRigidBody>(info);
    rb.body_->setUserPointer(rb.proxy_.get());
  }
  Transform& t = rb.GetTransform();
  btTransform pose(ToBt(t.Rotation()), ToBt(t.Position()));
  rb.body_->setWorldTransform(pose);
  rb.body_->setInterpolationWorldTransform(pose);
  rb.body_->setLinearVelocity(ToBt(rb.kinematic_ ? Vec3{} : rb.velocity_));
  rb.body_->setAngularVelocity(ToBt(rb.kinematic_ ? Vec3{} : rb.angularVelocity_));
  rb.body_->setInterpolationLinearVelocity(btVector3(0, 0, 0));
  rb.body_->setInterpolationAngularVelocity(btVector3(0, 0, 0));
  rb.body_->clearForces();
  rb.shapes_.clear();
  rb.compoundDirty_ = true;
  rb.proxy_->layerBits = LayerMask(rb.GetObject().Layer());
  ApplyBodyProps(rb);
  AddToWorld(rb);
  rb.syncedVersion_ = t.Version();
  rb.inWorld_ = true;
  bodies_.push_back(&rb);
  ++epoch_;
}

void PhysicsWorld::RemoveBody(RigidBody& rb) {
  if (!rb.inWorld_) return;
  for (Collider* c : colliders_)
    if (c->owner_ == &rb) Detach(*c);
  rb.shapes_.clear();
  RemoveFromWorld(rb);
  // A body that comes back starts at rest.
  rb.velocity_ = rb.angularVelocity_ = {};
  rb.pendingForce_ = rb.pendingTorque_ = {};
  rb.hasMovePosition_ = rb.hasMoveRotation_ = false;
  rb.inWorld_ = false;
  std::erase(bodies_, &rb);
  ++epoch_;
}

void PhysicsWorld::BodyPropsChanged(RigidBody& rb) {
  RemoveFromWorld(rb);
  if (rb.kinematic_) {
    rb.body_->setLinearVelocity(btVector3(0, 0, 0));
    rb.body_->setAngularVelocity(btVector3(0, 0, 0));
    rb.body_->setInterpolationWorldTransform(rb.body_->getWorldTransform());
  }
  ApplyBodyProps(rb);
  AddToWorld(rb);
}

void PhysicsWorld::ApplyBodyProps(RigidBody& rb) {
  btRigidBody& b = *rb.body_;
  int flags = b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.kinematic_) {
    b.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setMassProps(0, btVector3(0, 0, 0));
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.setCollisionFlags(flags);
    btVector3 inertia(0, 0, 0);
    btCollisionShape* shape = b.getCollisionShape();
    bool empty = rb.shapes_.empty();
    if (!empty) {
      shape->calculateLocalInertia(rb.mass_, inertia);
    } else {
      inertia.setValue(rb.mass_ * 0.1f, rb.mass_ * 0.1f, rb.mass_ * 0.1f);
    }
    b.setMassProps(rb.mass_, inertia);
    b.forceActivationState(ACTIVE_TAG);
    b.setDeactivationTime(0);
    // Fast small bodies (falling coins) are swept so that they cannot tunnel through a floor;
    // Bullet sweeps only bodies with a convex shape of their own.
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    float half = empty ? 0.f : 0.5f * (hi - lo)[(hi - lo).minAxis()];
    b.setCcdMotionThreshold(half);
    b.setCcdSweptSphereRadius(0.8f * half);
  }
  int bodyFlags = b.getFlags();
  if (rb.useGravity_) {
    b.setFlags(bodyFlags & ~BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(ToBt(gravity_));
  } else {
    b.setFlags(bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    b.setGravity(btVector3(0, 0, 0));
  }
  b.setDamping(0, 0);  // drag is applied as a per-step factor instead
  b.setAngularFactor(btVector3(rb.RotationFrozen(0) ? 0.f : 1.f, rb.RotationFrozen(1) ? 0.f : 1.f,
                               rb.RotationFrozen(2) ? 0.f : 1.f));
  b.updateInertiaTensor();
}

void PhysicsWorld::AddToWorld(RigidBody& rb) {
  world_->addRigidBody(rb.body_.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // addRigidBody hands every body the world's gravity.
  if (!rb.useGravity_) rb.body_->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::RemoveFromWorld(RigidBody& rb) { world_->removeRigidBody(rb.body_.get()); }

void PhysicsWorld::ReaddStandalone(Collider& c) {
  btCollisionObject* o = c.standalone_.get();
  world_->removeCollisionObject(o);
  world_->addCollisionObject(o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::CleanPairs(btCollisionObject* o) {
  if (btBroadphaseProxy* proxy = o->getBroadphaseHandle())
    world_->getPairCache()->cleanProxyFromPairs(proxy, dispatcher_.get());
}

RigidBody* PhysicsWorld::FindOwner(Collider& c) const {
  for (Transform* t = &c.GetTransform(); t; t = t->Parent())
    if (RigidBody* rb = t->Object().GetComponent<RigidBody>(); rb && rb->inWorld_) return rb;
  return nullptr;
}

void PhysicsWorld::Detach(Collider& c) {
  if (c.standalone_) {
    world_->removeCollisionObject(c.standalone_.get());
    c.standalone_.reset();
  }
  if (RigidBody* owner = c.owner_) {
    auto it = std::find(owner->shapes_.begin(), owner->shapes_.end(), &c);
    if (it != owner->shapes_.end()) {
      owner->shapes_.erase(it);
      // At once: the compound must not keep a shape the collider is about to free.
      RebuildCompound(*owner);
    }
  }
  c.owner_ = nullptr;
  c.syncedEpoch_ = 0;
}

void PhysicsWorld::Attach(Collider& c, RigidBody* owner) {
  c.owner_ = owner;
  c.proxy_->collider = &c;
  c.proxy_->body = owner;
  c.proxy_->layerBits = ColliderLayerBit(c);
  if (!owner || c.trigger_) {
    AddStandalone(c);
  } else {
    owner->shapes_.push_back(&c);
    RebuildCompound(*owner);
  }
}

void PhysicsWorld::AddStandalone(Collider& c) {
  c.standalone_ = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.standalone_;
  o.setCollisionShape(c.shape_.get());
  o.setUserPointer(c.proxy_.get());
  int flags = c.owner_ ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (c.trigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  // A static collider only needs testing against moving things; one riding on a body is tested
  // every step like the body.
  o.forceActivationState(c.owner_ ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  Transform& t = c.GetTransform();
  o.setWorldTransform(btTransform(ToBt(t.Rotation()), ToBt(t.TransformPoint(c.center_))));
  world_->addCollisionObject(&o, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::RebuildCompound(RigidBody& rb) {
  bool inBullet = rb.body_->getBroadphaseHandle() != nullptr;
  if (inBullet) RemoveFromWorld(rb);  // drops its pairs too: their child indices are stale
  btCompoundShape& cs = *rb.compound_;
  while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  uint32_t bits = 0;
  for (Collider* c : rb.shapes_) {
    cs.addChildShape(btTransform(ToBt(c->relRotation_), ToBt(c->relPosition_)), c->shape_.get());
    bits |= ColliderLayerBit(*c);
  }
  if (!bits) bits = LayerMask(rb.GetObject().Layer());
  cs.recalculateLocalAabb();
  rb.compoundDirty_ = false;
  rb.proxy_->layerBits = bits;
  // One centred shape is used directly, so that Bullet can sweep it (compounds are never swept).
  bool direct = rb.shapes_.size() == 1 && Near(rb.shapes_[0]->relPosition_, Vec3{}) &&
                Near(rb.shapes_[0]->relRotation_, Quat::Identity());
  rb.body_->setCollisionShape(direct ? rb.shapes_[0]->shape_.get() : rb.compound_.get());
  ApplyBodyProps(rb);  // mass distribution and sweep size follow the shapes
  if (inBullet) AddToWorld(rb);
}

// ---- transforms into Bullet -------------------------------------------------------------------

void PhysicsWorld::Sync() {
  if (!world_) return;
  for (RigidBody* rb : bodies_) SyncBody(*rb);
  for (Collider* c : colliders_) SyncCollider(*c);
  for (RigidBody* rb : bodies_)
    if (rb->compoundDirty_) RebuildCompound(*rb);
}

void PhysicsWorld::SyncBody(RigidBody& rb) {
  Transform& t = rb.GetTransform();
  uint64_t v = t.Version();
  if (v == rb.syncedVersion_) return;
  btRigidBody& b = *rb.body_;
  btTransform pose(ToBt(t.Rotation()), ToBt(t.Position()));
  b.setWorldTransform(pose);
  // A kinematic body keeps its previous step pose so that Bullet derives its velocity.
  if (!rb.kinematic_) {
    b.setInterpolationWorldTransform(pose);
    b.activate(true);
  }
  world_->updateSingleAabb(&b);
  rb.syncedVersion_ = v;
}

void PhysicsWorld::SyncCollider(Collider& c) {
  Transform& t = c.GetTransform();
  uint64_t v = t.Version();
  int layer = c.GetObject().Layer();
  bool linked = c.syncedEpoch_ != 0;
  if (linked && c.syncedEpoch_ == epoch_ && !c.shapeDirty_ && v == c.syncedVersion_ && layer == c.syncedLayer_) return;

  RigidBody* owner = FindOwner(c);
  Vec3 scale = t.LossyScale();
  bool reshape = c.shapeDirty_ || !c.shape_ || !(scale == c.syncedScale_);
  bool standalone = !owner || c.trigger_;
  bool relink = !linked || reshape || owner != c.owner_ || standalone != (c.standalone_ != nullptr) ||
                layer != c.syncedLayer_;

  Vec3 worldCenter = t.TransformPoint(c.center_);
  Quat worldRotation = t.Rotation();
  Vec3 relPosition{};
  Quat relRotation{};
  if (owner) {
    Transform& bt = owner->GetTransform();
    Quat inv = bt.Rotation().Inverse();
    relPosition = inv.Rotate(worldCenter - bt.Position());
    relRotation = (inv * worldRotation).Normalized();
  }

  if (relink) {
    Detach(c);
    if (reshape) {
      c.shape_ = c.MakeShape(scale);
      c.syncedScale_ = scale;
      c.shapeDirty_ = false;
    }
    c.relPosition_ = relPosition;
    c.relRotation_ = relRotation;
    Attach(c, owner);
  } else if (c.standalone_) {
    c.standalone_->setWorldTransform(btTransform(ToBt(worldRotation), ToBt(worldCenter)));
    world_->updateSingleAabb(c.standalone_.get());
  } else if (!Near(relPosition, c.relPosition_) || !Near(relRotation, c.relRotation_)) {
    c.relPosition_ = relPosition;
    c.relRotation_ = relRotation;
    if (owner->body_->getCollisionShape() != owner->compound_.get() || owner->shapes_.size() == 1) {
      RebuildCompound(*owner);  // moving off or onto the centre changes the kind of shape
    } else {
      auto it = std::find(owner->shapes_.begin(), owner->shapes_.end(), &c);
    int index = static_cast<int>(it - owner->shapes_.begin());
      owner->compound_->updateChildTransform(index, btTransform(ToBt(relRotation), ToBt(relPosition)), true);
      world_->updateSingleAabb(owner->body_.get());
    }
  }
  c.syncedVersion_ = v;
  c.syncedLayer_ = layer;
  c.syncedEpoch_ = epoch_;
}

// ---- the step ---------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
  if (dt <= 0) return;
  for (RigidBody* rb : bodies_) {
    Transform& t = rb->GetTransform();
    if (rb->hasMovePosition_) t.SetPosition(rb->movePosition_);
    if (rb->hasMoveRotation_) t.SetRotation(rb->moveRotation_);
    rb->hasMovePosition_ = rb->hasMoveRotation_ = false;
  }
  Sync();
  for (RigidBody* rb : bodies_) {
    if (rb->kinematic_) {
      rb->pendingForce_ = rb->pendingTorque_ = {};
      continue;
    }
    btRigidBody& b = *rb->body_;
    rb->contactVelocity_ = FromBt(b.getLinearVelocity());
    if (rb->drag_ > 0) b.setLinearVelocity(b.getLinearVelocity() * std::max(0.f, 1.f - rb->drag_ * dt));
    if (rb->angularDrag_ > 0) b.setAngularVelocity(b.getAngularVelocity() * std::max(0.f, 1.f - rb->angularDrag_ * dt));
    if (rb->pendingForce_.SqrLength() > 0 || rb->pendingTorque_.SqrLength() > 0) {
      b.applyCentralForce(ToBt(rb->pendingForce_));
      b.applyTorque(ToBt(rb->pendingTorque_));
      b.activate(true);
      rb->pendingForce_ = rb->pendingTorque_ = {};
    }
  }
  world_->stepSimulation(dt, 0, dt);
  for (RigidBody* rb : bodies_) {
    if (rb->kinematic_) rb->contactVelocity_ = FromBt(rb->body_->getLinearVelocity());
    if (rb->kinematic_ || !rb->body_->isActive()) continue;
    const btTransform& pose = rb->body_->getWorldTransform();
    Transform& t = rb->GetTransform();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    rb->syncedVersion_ = t.Version();
  }
  CollectTouches();
  Dispatch();
}

// ---- touching pairs and callbacks -------------------------------------------------------------

void PhysicsWorld::CollectTouches() {
  touches_.clear();
  int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    int n = m->getNumContacts();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      if (p.getDistance() > kStayDistance) continue;
      Collider* a = ColliderOf(m->getBody0(), p.m_index0);
      Collider* b = ColliderOf(m->getBody1(), p.m_index1);
      if (!a || !b || a == b) continue;
      // Inside a compound each child keeps its own layer.
      if (!LayersCollide(ColliderLayerBit(*a), ColliderLayerBit(*b))) continue;
      Vec3 normal = FromBt(p.m_normalWorldOnB);  // from b towards a
      if (a->id_ > b->id_) {
        std::swap(a, b);
        normal = -normal;
      }
      Vec3 point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
      touches_.push_back({PairKey(a->id_, b->id_), a, b, {point, normal, p.getDistance()}, p.getAppliedImpulse() > 0,
                          static_cast<uint32_t>(touches_.size())});
    }
  }
  // std::stable_sort would take a buffer from the heap on every step with a contact.
  std::sort(touches_.begin(), touches_.end(),
            [](const Touch& x, const Touch& y) { return x.key != y.key ? x.key < y.key : x.order < y.order; });

  // Merge this step's touches into the known pairs (both sorted by key).
  nextPairs_.clear();
  events_.clear();
  size_t known = 0;
  for (size_t i = 0; i < touches_.size();) {
    size_t end = i;
    bool starts = false;
    while (end < touches_.size() && touches_[end].key == touches_[i].key) {
      starts = starts || touches_[end].pushed || touches_[end].point.separation <= kEnterDistance;
      ++end;
    }
    const uint64_t key = touches_[i].key;
    for (; known < pairs_.size() && pairs_[known].key < key; ++known) KeepParting(pairs_[known]);
    const bool wasTouching = known < pairs_.size() && pairs_[known].key == key;
    if (wasTouching) ++known;
    if (wasTouching || starts) nextPairs_.push_back({key, touches_[i].a, touches_[i].b, 0});
    if (!wasTouching && starts) {
      Event e;
      e.a = touches_[i].a;
      e.b = touches_[i].b;
      e.trigger = touches_[i].a->trigger_ || touches_[i].b->trigger_;
      e.pointCount = 0;
      for (size_t k = i; k < end && e.pointCount < Contact::kMaxPoints; ++k) e.points[e.pointCount++] = touches_[k].point;
      events_.push_back(e);
    }
    i = end;
  }
  for (; known < pairs_.size(); ++known) KeepParting(pairs_[known]);
  pairs_.swap(nextPairs_);
}

// A known pair this step's contact points did not show. With a dynamic body it is still
// touching while near, otherwise one more step apart, and forgotten after a few; without one, or
// with layers that no longer meet, it has parted.
void PhysicsWorld::KeepParting(const Pair& pair) {
  if (!Rocks(*pair.a) && !Rocks(*pair.b)) return;
  if (!LayersCollide(ColliderLayerBit(*pair.a), ColliderLayerBit(*pair.b))) return;
  if (Gap(*pair.a, *pair.b) <= kSeparation) {
    nextPairs_.push_back({pair.key, pair.a, pair.b, 0});
  } else if (pair.stepsApart + 1 < kPartingSteps) {
    nextPairs_.push_back({pair.key, pair.a, pair.b, pair.stepsApart + 1});
  }
}

bool PhysicsWorld::Rocks(const Collider& c) { return c.owner_ && !c.owner_->kinematic_; }

bool PhysicsWorld::WorldPose(const Collider& c, btTransform& pose) {
  if (c.standalone_) {
    pose = c.standalone_->getWorldTransform();
    return true;
  }
  if (!c.owner_ || !c.owner_->body_) return false;
  pose = c.owner_->body_->getWorldTransform() * btTransform(ToBt(c.relRotation_), ToBt(c.relPosition_));
  return true;
}

// Distance between the surfaces of two colliders; 0 when they overlap, infinite when unknown.
float PhysicsWorld::Gap(const Collider& a, const Collider& b) {
  const btCollisionShape* shapeA = a.shape_.get();
  const btCollisionShape* shapeB = b.shape_.get();
  btTransform pa, pb;
  if (!shapeA || !shapeB || !shapeA->isConvex() || !shapeB->isConvex() || !WorldPose(a, pa) || !WorldPose(b, pb))
    return kInfinity;
  const auto* sa = static_cast<const btConvexShape*>(shapeA);
  const auto* sb = static_cast<const btConvexShape*>(shapeB);
  btGjkEpaSolver2::sResults result;
  // The solver measures the shapes inside their margins; the margins are part of the surface.
  if (!btGjkEpaSolver2::Distance(sa, pa, sb, pb, pb.getOrigin() - pa.getOrigin(), result)) return 0.f;
  return std::max(0.f, result.distance - sa->getMargin() - sb->getMargin());
}

namespace {
bool TakesPart(const Collider* c) { return c && c->IsActiveAndEnabled() && !c->GetObject().IsBeingDestroyed(); }
}  // namespace

Vec3 PhysicsWorld::ContactVelocity(const Collider& c) {
  return c.owner_ ? c.owner_->contactVelocity_ : Vec3{};
}

void PhysicsWorld::Dispatch() {
  if (events_.empty()) return;
  std::vector<Event> events;
  events.swap(events_);
  for (Event& e : events) {
    Deliver(e, true);
    Deliver(e, false);
  }
  if (events_.empty()) events_.swap(events);  // keep the storage for the next step
}

void PhysicsWorld::Deliver(Event& e, bool sideA) {
  Collider* self = sideA ? e.a.Get() : e.b.Get();
  Collider* other = sideA ? e.b.Get() : e.a.Get();
  if (!TakesPart(self) || !TakesPart(other)) return;

  Contact contact;
  if (!e.trigger) {
    contact.collider = other;
    contact.object = &other->GetObject();
    contact.rigidBody = other->AttachedRigidBody();
    contact.bodyObject = &other->BodyObject();
    contact.thisCollider = self;
    Vec3 sumPoint{}, sumNormal{};
    for (int i = 0; i < e.pointCount; ++i) {
      ContactPoint p = e.points[i];
      if (!sideA) p.normal = -p.normal;
      contact.points[contact.pointCount++] = p;
      sumPoint += p.point;
      sumNormal += p.normal;
    }
    contact.point = e.pointCount ? sumPoint / static_cast<float>(e.pointCount) : Vec3{};
    contact.normal = sumNormal.Normalized();
    contact.relativeVelocity = ContactVelocity(*self) - ContactVelocity(*other);
  }

  SceneObject* targets[2] = {&self->GetObject(), &self->BodyObject()};
  if (targets[1] == targets[0]) targets[1] = nullptr;
  for (SceneObject* target : targets) {
    if (!target) continue;
    // The receivers go on the end of a list kept between calls (a callback may deliver again,
    // adding its own after them), read by index and taken off when done.
    const size_t first = receivers_.size();
    for (auto& comp : target->Components())
      if (comp->IsActiveAndEnabled()) receivers_.emplace_back(comp.get());
    const size_t end = receivers_.size();
    Ref<SceneObject> targetRef(target);
    Ref<Collider> otherRef(other);
    for (size_t i = first; i < end; ++i) {
      Component* comp = receivers_[i].Get();
      // A receiver switched off by an earlier callback hears nothing more.
      if (!comp || !comp->IsActiveAndEnabled() || !targetRef || !otherRef) continue;
      if (e.trigger) {
        comp->OnTriggerEnter(*other);
      } else {
        comp->OnContactEnter(contact);
      }
    }
    receivers_.resize(first);
  }
}

// ---- queries ----------------------------------------------------------------------------------

bool Physics::Raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask, RaycastHit* hit,
                      QueryTriggers triggers) {
  PhysicsWorld& w = World().Impl();
  Vec3 dir = direction.Normalized();
  if (dir.SqrLength() == 0 || !(maxDistance > 0)) return false;
  float length = std::min(maxDistance, kMaxRayLength);
  w.Sync();

  struct Callback final : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& from, const btVector3& to, uint32_t mask, QueryTriggers triggers)
        : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
      if (!c || !(PhysicsWorld::ColliderLayerBit(*c) & mask)) return m_closestHitFraction;
      collider = c;
      return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
    uint32_t mask;
    QueryTriggers triggers;
    Collider* collider = nullptr;
  };
  btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  Callback cb(from, to, layerMask, triggers);
  w.World()->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  if (hit) {
    hit->collider = cb.collider;
    hit->object = &cb.collider->GetObject();
    hit->rigidBody = cb.collider->AttachedRigidBody();
    hit->bodyObject = &cb.collider->BodyObject();
    hit->point = FromBt(cb.m_hitPointWorld);
    hit->normal = FromBt(cb.m_hitNormalWorld).Normalized();
    hit->distance = cb.m_closestHitFraction * length;
  }
  return true;
}

bool Physics::Linecast(Vec3 from, Vec3 to, uint32_t layerMask, RaycastHit* hit, QueryTriggers triggers) {
  Vec3 d = to - from;
  return Raycast(from, d, d.Length(), layerMask, hit, triggers);
}

std::vector<Collider*> Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask,
                                           QueryTriggers triggers) {
  std::vector<Collider*> found;
  OverlapBox(center, halfExtents, orientation, layerMask, found, triggers);
  return found;
}

void Physics::OverlapBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask, std::vector<Collider*>& out,
                         QueryTriggers triggers) {
  out.clear();
  PhysicsWorld& w = World().Impl();
  w.Sync();
  btVector3 half(std::max(std::fabs(halfExtents.x), 1e-4f), std::max(std::fabs(halfExtents.y), 1e-4f),
                 std::max(std::fabs(halfExtents.z), 1e-4f));
  btBoxShape box(half);
  box.setMargin(std::min(0.04f, 0.5f * std::min({half.x(), half.y(), half.z()})));
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(btTransform(ToBt(orientation.Normalized()), ToBt(center)));

  struct Callback final : btCollisionWorld::ContactResultCallback {
    Callback(const btCollisionObject* probe, uint32_t mask, QueryTriggers triggers, std::vector<Collider*>& found)
        : probe(probe), mask(mask), triggers(triggers), found(found) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, mask, triggers); }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
      if (cp.getDistance() > -kOverlapSlop) return 0;
      bool probeFirst = w0->getCollisionObject() == probe;
      Collider* c = PhysicsWorld::ColliderOf(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                             probeFirst ? index1 : index0);
      if (!c || !(PhysicsWorld::ColliderLayerBit(*c) & mask)) return 0;
      if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
      return 0;
    }
    const btCollisionObject* probe;
    uint32_t mask;
    QueryTriggers triggers;
    std::vector<Collider*>& found;
  };
  Callback cb(&probe, layerMask, triggers, out);
  w.World()->contactTest(&probe, cb);
}

bool Physics::CheckBox(Vec3 center, Vec3 halfExtents, Quat orientation, uint32_t layerMask, QueryTriggers triggers) {
  // Kept between calls: a query answers into storage that already exists.
  static std::vector<Collider*> found;
  OverlapBox(center, halfExtents, orientation, layerMask, found, triggers);
  const bool any = !found.empty();
  found.clear();
  return any;
}

}  // namespace engine
