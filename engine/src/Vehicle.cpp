/*
 * Wraps Bullet's raycast vehicle around a chassis body. Create builds the ray caster, the vehicle
 * and its wheels, but nothing moves until SetActive adds the vehicle to the physics world as an
 * action, which Bullet then updates as it steps. Steering, engine force and brake are stored per
 * wheel and used by those updates, while the wheel queries read back their results. The vehicle
 * keeps a raw pointer to the Bullet body, so OnItsChassis tells whether that body is still the
 * chassis's current one.
 */
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "engine/Physics.h"
#include "engine/SceneObject.h"
#include "internal/PhysicsBullet.h"

namespace engine {

namespace {

// Suspension rays hit what the chassis collides with, never the car itself or a trigger.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  explicit WheelRaycaster(RigidBody& chassis) : chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& f, const btVector3& t, RigidBody& chassis)
          : ClosestRayResultCallback(f, t), chassis(chassis) {}
      // Replaces Bullet's own group and mask test with the engine's layer matrix. A compound body
      // has no single collider in its info, so it is judged by the combined layer bits of the
      // colliders inside.
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* info = static_cast<const ProxyInfo*>(o->getUserPointer());
        if (!info || info->body == &chassis) return false;
        if (info->collider && info->collider->IsTrigger()) return false;
        uint32_t mine = LayerMask(chassis.GetObject().Layer());
        return world->LayersCollide(mine, info->layerBits);
      }
      RigidBody& chassis;
      PhysicsWorld* world = nullptr;
    };
    Callback cb(from, to, chassis_);
    cb.world = world_;
    bulletWorld_->rayTest(from, to, cb);
    // Bullet takes a null result as a wheel in the air, and any other pointer as ground under it.
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    // The hit's place along the ray, from 0 at its start to 1 at its end; Bullet works out the
    // suspension length from it.
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

  // Both are filled in by Create before the first ray is cast.
  PhysicsWorld* world_ = nullptr;
  btDiscreteDynamicsWorld* bulletWorld_ = nullptr;

 private:
  RigidBody& chassis_;
};

// The vehicle stands still while its chassis is kinematic (a level that froze the car).
class FreezableVehicle final : public btRaycastVehicle {
 public:
  using btRaycastVehicle::btRaycastVehicle;
  void updateAction(btCollisionWorld* world, btScalar step) override {
    // Skipping the update means no rays, suspension or friction, so wheel contacts stay as the
    // last update left them.
    if (getRigidBody()->isStaticOrKinematicObject()) return;
    btRaycastVehicle::updateAction(world, step);
  }
};

}  // namespace

// The vehicle holds a raw pointer to the ray caster. Members are destroyed in reverse order, so
// the vehicle must stay declared after it.
struct RaycastVehicle::State {
  RigidBody* chassis = nullptr;
  Ref<RigidBody> chassisRef;
  btRigidBody* body = nullptr;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<FreezableVehicle> vehicle;
  bool active = false;
};

RaycastVehicle::RaycastVehicle(std::unique_ptr<State> s) : s_(std::move(s)) {}

// The world must let go of the action before the vehicle is freed.
RaycastVehicle::~RaycastVehicle() { SetActive(false); }

std::unique_ptr<RaycastVehicle> RaycastVehicle::Create(RigidBody& chassis, const VehicleTuning& t,
                                                       const std::vector<VehicleWheel>& wheels) {
  btRigidBody* body = chassis.BulletBody();
  // Without a Bullet body there is nothing to drive, so callers must handle a null result.
  if (!body) return nullptr;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = t.suspensionStiffness;
  tuning.m_suspensionCompression = t.suspensionCompression;
  tuning.m_suspensionDamping = t.suspensionDamping;
  // Bullet wants this one in centimetres: 0.3 becomes 30.
  tuning.m_maxSuspensionTravelCm = t.maxSuspensionTravel * 100.f;
  tuning.m_frictionSlip = t.frictionSlip;
  tuning.m_maxSuspensionForce = t.maxSuspensionForce;
  auto s = std::make_unique<State>();
  s->chassis = &chassis;
  s->chassisRef = Ref<RigidBody>(&chassis);
  s->body = body;
  s->raycaster = std::make_unique<WheelRaycaster>(chassis);
  s->raycaster->world_ = &Physics::World().Impl();
  s->raycaster->bulletWorld_ = Physics::World().BulletWorld();
  s->vehicle = std::make_unique<FreezableVehicle>(tuning, body, s->raycaster.get());
  // Axis indices for right, up and forward: x, y and z. The suspension direction and axle below
  // are given in the same chassis space.
  s->vehicle->setCoordinateSystem(0, 1, 2);
  const btVector3 down(0, -1, 0), axle(-1, 0, 0);
  for (const VehicleWheel& w : wheels) {
    btWheelInfo& info =
        s->vehicle->addWheel(ToBt(w.connection), down, axle, w.suspensionRestLength, w.radius, tuning, w.steers);
    // Roll influence is not among the values addWheel is given here, so it is set on the wheel
    // afterwards.
    info.m_rollInfluence = w.rollInfluence;
  }
  return std::unique_ptr<RaycastVehicle>(new RaycastVehicle(std::move(s)));
}

// False once the chassis is destroyed or has been given a different Bullet body; the vehicle would
// still point at the old one.
bool RaycastVehicle::OnItsChassis() const {
  RigidBody* c = s_->chassisRef.Get();
  return c && c->BulletBody() == s_->body;
}

void RaycastVehicle::SetActive(bool active) {
  // Repeated calls do nothing, so the action is added and removed exactly in pairs.
  if (active == s_->active) return;
  s_->active = active;
  if (active) Physics::World().AddAction(s_->vehicle.get());
  else Physics::World().RemoveAction(s_->vehicle.get());
}

int RaycastVehicle::WheelCount() const { return s_->vehicle->getNumWheels(); }

namespace {
// Guards each per-wheel call: a bad index makes setters do nothing and queries return a default.
bool Valid(const btRaycastVehicle& v, int wheel) { return wheel >= 0 && wheel < v.getNumWheels(); }
}  // namespace

void RaycastVehicle::SetSteering(int wheel, float degrees) {
  if (Valid(*s_->vehicle, wheel)) s_->vehicle->setSteeringValue(degrees * kDeg2Rad, wheel);
}
// Bullet keeps the force on the wheel until it is set again, so coasting needs an explicit 0.
void RaycastVehicle::SetEngineForce(int wheel, float force) {
  if (Valid(*s_->vehicle, wheel)) s_->vehicle->applyEngineForce(force, wheel);
}
void RaycastVehicle::SetBrake(int wheel, float impulse) {
  if (Valid(*s_->vehicle, wheel)) s_->vehicle->setBrake(impulse, wheel);
}
// Reports the contact found by the last vehicle update, not a fresh ray.
bool RaycastVehicle::WheelOnGround(int wheel) const {
  return Valid(*s_->vehicle, wheel) && s_->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}
Vec3 RaycastVehicle::WheelPosition(int wheel) const {
  if (!Valid(*s_->vehicle, wheel)) return {};
  // Recomputes the wheel from the chassis's current physics pose, not the interpolated one, so the
  // result does not lag behind a body that has moved since the last update.
  s_->vehicle->updateWheelTransform(wheel, false);
  return FromBt(s_->vehicle->getWheelTransformWS(wheel).getOrigin());
}
Quat RaycastVehicle::WheelRotation(int wheel) const {
  if (!Valid(*s_->vehicle, wheel)) return Quat::Identity();
  s_->vehicle->updateWheelTransform(wheel, false);
  return FromBt(s_->vehicle->getWheelTransformWS(wheel).getRotation());
}

}  // namespace engine
