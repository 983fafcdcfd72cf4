/*
 * Ties a component's stored physics settings to a Bullet body that takes part in the simulation
 * between OnEnable and OnDisable. Setters store their value first and pass it to Bullet only when
 * there is a body to receive it, so they can be called before the object is enabled. Velocity
 * getters read Bullet while the body is in the world and the stored copy otherwise. Continuous
 * forces and move targets are only recorded here, in pending fields.
 */
#include "engine/RigidBody.h"

#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "internal/PhysicsBullet.h"

namespace engine {

RigidBody::RigidBody() : proxy_(std::make_unique<ProxyInfo>()) { proxy_->body = this; }

RigidBody::~RigidBody() {
  if (inWorld_) Physics::World().Impl().RemoveBody(*this);
}

void RigidBody::OnEnable() { Physics::World().Impl().AddBody(*this); }
void RigidBody::OnDisable() { Physics::World().Impl().RemoveBody(*this); }

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (inWorld_) Physics::World().Impl().BodyPropsChanged(*this);
}

void RigidBody::SetMass(float mass) {
  // The mass stays above zero because AddForce divides by it; zero, negative and NaN input all
  // become 1e-6.
  mass_ = mass > 1e-6f ? mass : 1e-6f;
  if (inWorld_) Physics::World().Impl().BodyPropsChanged(*this);
}

void RigidBody::SetUseGravity(bool use) {
  if (useGravity_ == use) return;
  useGravity_ = use;
  if (inWorld_) Physics::World().Impl().BodyPropsChanged(*this);
}

void RigidBody::SetFreezeRotation(bool x, bool y, bool z) {
  // One bit per axis: freezing x and z gives 1 | 4 = 5. Bullet's factor works the other way round,
  // 0 blocking an axis and 1 leaving it free.
  frozen_ = (x ? 1u : 0u) | (y ? 2u : 0u) | (z ? 4u : 0u);
  if (body_) body_->setAngularFactor(btVector3(x ? 0.f : 1.f, y ? 0.f : 1.f, z ? 0.f : 1.f));
}

Vec3 RigidBody::Velocity() const { return inWorld_ ? FromBt(body_->getLinearVelocity()) : velocity_; }

void RigidBody::SetVelocity(Vec3 v) {
  velocity_ = v;
  if (!inWorld_ || kinematic_) return;
  body_->setLinearVelocity(ToBt(v));
  // Bullet doesn't move a sleeping body, so a new speed must wake it. A zero speed doesn't, so a
  // resting body can stay asleep.
  if (v.SqrLength() > 0) body_->activate(true);
}

Vec3 RigidBody::AngularVelocity() const { return inWorld_ ? FromBt(body_->getAngularVelocity()) : angularVelocity_; }

void RigidBody::SetAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  if (!inWorld_ || kinematic_) return;
  body_->setAngularVelocity(ToBt(w));
  if (w.SqrLength() > 0) body_->activate(true);
}

void RigidBody::AddForce(Vec3 force, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: pendingForce_ += force; break;
    // Scaled by mass so that the mass cancels out later: acceleration 3 on mass 2 adds force 6. An
    // impulse of 6 on the same body changes its velocity by 3 at once.
    case ForceMode::Acceleration: pendingForce_ += force * mass_; break;
    case ForceMode::Impulse: SetVelocity(Velocity() + force / mass_); break;
    case ForceMode::VelocityChange: SetVelocity(Velocity() + force); break;
  }
}

void RigidBody::AddTorque(Vec3 torque, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force: pendingTorque_ += torque; break;
    case ForceMode::Acceleration:
      // Counts as one fixed step's worth of acceleration, added straight to the angular velocity,
      // so no inertia is needed.
      SetAngularVelocity(AngularVelocity() + torque * Time::kFixedDelta);
      break;
    case ForceMode::Impulse:
      // An impulse has to be divided by the inertia, which the Bullet body holds, so outside the
      // world it is dropped.
      if (inWorld_) {
        body_->applyTorqueImpulse(ToBt(torque));
        body_->activate(true);
      }
      break;
    case ForceMode::VelocityChange: SetAngularVelocity(AngularVelocity() + torque); break;
  }
}

void RigidBody::MovePosition(Vec3 position) {
  // The flag marks a waiting target, as no position value could mean "none". A second call
  // replaces the first.
  hasMovePosition_ = true;
  movePosition_ = position;
}

void RigidBody::MoveRotation(Quat rotation) {
  hasMoveRotation_ = true;
  moveRotation_ = rotation.Normalized();
}

void RigidBody::Sleep() {
  if (!inWorld_ || kinematic_) return;
  // Speeds are cleared first, so the body doesn't go on with its old motion when it wakes.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
  if (inWorld_ && !kinematic_) body_->activate(true);
}

bool RigidBody::IsSleeping() const {
  return inWorld_ && !kinematic_ && body_->getActivationState() == ISLAND_SLEEPING;
}

btRigidBody* RigidBody::BulletBody() {
  if (!inWorld_) return nullptr;
  // The returned pointer stays owned by body_; callers must not delete it.
  Physics::World().Impl().Sync();
  return body_.get();
}

void ConstantForce::OnFixedStep() {
  if (RigidBody* rb = GetObject().GetComponent<RigidBody>()) rb->AddForce(force_);
}

}  // namespace engine
