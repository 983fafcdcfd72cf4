#include "kit/CarController.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/PhysicsBullet.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace Tarnwick {

using engine::Clamp;
using engine::Clamp01;
using engine::FromBt;
using engine::ToBt;
using engine::Vec3;

namespace {

constexpr float kGravity = 9.81f;

// Suspension rays hit what the chassis collides with, never the car itself or a trigger.
class WheelRaycaster final : public btVehicleRaycaster {
 public:
  explicit WheelRaycaster(engine::RigidBody& chassis) : chassis_(chassis) {}

  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
    struct Callback final : btCollisionWorld::ClosestRayResultCallback {
      Callback(const btVector3& f, const btVector3& t, engine::RigidBody& chassis)
          : ClosestRayResultCallback(f, t), chassis(chassis) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        auto* info = static_cast<const engine::ProxyInfo*>(o->getUserPointer());
        if (!info || info->body == &chassis) return false;
        if (info->collider && info->collider->IsTrigger()) return false;
        uint32_t mine = engine::LayerMask(chassis.GetObject().Layer());
        return engine::Physics::World().Impl().LayersCollide(mine, info->layerBits);
      }
      engine::RigidBody& chassis;
    };
    Callback cb(from, to, chassis_);
    engine::Physics::World().BulletWorld()->rayTest(from, to, cb);
    if (!cb.hasHit()) return nullptr;
    result.m_hitPointInWorld = cb.m_hitPointWorld;
    result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
    result.m_distFraction = cb.m_closestHitFraction;
    return const_cast<btCollisionObject*>(cb.m_collisionObject);
  }

 private:
  engine::RigidBody& chassis_;
};

// The vehicle stands still while its chassis is kinematic (a level that froze the car).
class FreezableVehicle final : public btRaycastVehicle {
 public:
  using btRaycastVehicle::btRaycastVehicle;
  void updateAction(btCollisionWorld* world, btScalar step) override {
    if (getRigidBody()->isStaticOrKinematicObject()) return;
    btRaycastVehicle::updateAction(world, step);
  }
};

}  // namespace

struct CarController::Vehicle {
  btRigidBody* body = nullptr;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<FreezableVehicle> vehicle;
};

CarController::CarController() = default;
CarController::~CarController() { DropVehicle(); }

void CarController::SetThrottle(float v) { throttle_ = Clamp01(v); }
void CarController::SetBrake(float v) { brake_ = Clamp01(v); }
void CarController::SetReverse(float v) { reverse_ = Clamp01(v); }
void CarController::SetSteering(float v) { steering_ = Clamp(v, -1.f, 1.f); }

void CarController::OnCreate() {
  engine::SceneObject& o = GetObject();
  chassis_ = o.GetComponent<engine::RigidBody>();
  if (!chassis_) {
    chassis_ = o.AddComponent<engine::RigidBody>();
    chassis_->SetMass(settings.mass);
  }
  if (!o.GetComponentInChildren<engine::Collider>(true)) {
    auto* box = o.AddComponent<engine::BoxCollider>();
    box->SetSize(settings.chassisSize);
    box->SetCenter({0, settings.chassisHeight + 0.5f * settings.chassisSize.y, 0});
  }
}

void CarController::OnEnable() { EnsureVehicle(); }

void CarController::OnDisable() {
  if (vehicle_) engine::Physics::World().RemoveAction(vehicle_->vehicle.get());
}

void CarController::OnDestroy() { DropVehicle(); }

void CarController::DropVehicle() {
  if (!vehicle_) return;
  engine::Physics::World().RemoveAction(vehicle_->vehicle.get());
  vehicle_.reset();
}

bool CarController::EnsureVehicle() {
  if (!chassis_) return false;
  btRigidBody* body = chassis_->BulletBody();
  if (!body) return false;
  if (vehicle_ && vehicle_->body != body) DropVehicle();
  if (!vehicle_) {
    const WheelSettings& w = settings.wheel;
    btRaycastVehicle::btVehicleTuning tuning;
    tuning.m_suspensionStiffness = w.suspensionStiffness;
    tuning.m_suspensionCompression = w.dampingCompression;
    tuning.m_suspensionDamping = w.dampingRelaxation;
    tuning.m_maxSuspensionTravelCm = w.suspensionTravel * 100.f;
    tuning.m_frictionSlip = w.frictionSlip;
    tuning.m_maxSuspensionForce = settings.mass * kGravity * 2.f;
    auto v = std::make_unique<Vehicle>();
    v->body = body;
    v->raycaster = std::make_unique<WheelRaycaster>(*chassis_);
    v->vehicle = std::make_unique<FreezableVehicle>(tuning, body, v->raycaster.get());
    v->vehicle->setCoordinateSystem(0, 1, 2);
    const float x = 0.5f * settings.trackWidth, z = 0.5f * settings.wheelBase, y = settings.wheelConnectionHeight;
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    const btVector3 points[4] = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
    for (int i = 0; i < 4; ++i) {
      btWheelInfo& info = v->vehicle->addWheel(points[i], down, axle, w.suspensionRestLength, w.radius, tuning, i < 2);
      info.m_rollInfluence = w.rollInfluence;
    }
    vehicle_ = std::move(v);
  }
  if (IsActiveAndEnabled()) engine::Physics::World().AddAction(vehicle_->vehicle.get());
  return true;
}

float CarController::Speed() const {
  if (!chassis_) return 0;
  return engine::Dot(chassis_->Velocity(), GetTransform().Forward());
}

void CarController::OnFixedStep() {
  if (!EnsureVehicle()) return;
  btRaycastVehicle& car = *vehicle_->vehicle;
  const float dt = engine::Time::kFixedDelta;
  const float v = Speed();
  const float speedShare = Clamp01(std::fabs(v) / std::max(settings.maxSpeed, 0.1f));

  // Less lock at speed keeps the car on its wheels in a full turn.
  float maxAngle = engine::Lerp(settings.maxSteerAngle, settings.steerAngleAtMaxSpeed, speedShare);
  float target = steering_ * maxAngle;
  float step = settings.steerSpeed * dt;
  steerAngle_ += Clamp(target - steerAngle_, -step, step);
  for (int i = 0; i < 2; ++i) car.setSteeringValue(steerAngle_ * engine::kDeg2Rad, i);

  // The last metre per second before a limit fades the engine out instead of cutting it.
  float forward = throttle_ * Clamp01(settings.maxSpeed - v);
  float backward = reverse_ * Clamp01(settings.maxReverseSpeed + v);
  float drive = (forward - backward) * settings.engineForce;

  float brakeImpulse = 0;  // per wheel, for this step
  if (brake_ > 0) {
    drive = 0;
    brakeImpulse = brake_ * settings.brakeForce * dt / 4.f;
  } else if (drive == 0) {
    brakeImpulse = settings.rollingResistance * chassis_->Mass() * dt / 4.f;
  }
  for (int i = 0; i < 4; ++i) {
    car.applyEngineForce(i >= 2 ? 0.5f * drive : 0.f, i);
    car.setBrake(brakeImpulse, i);
  }
  if (drive != 0 || brake_ > 0 || std::fabs(steering_) > 0) chassis_->WakeUp();
}

bool CarController::WheelOnGround(int wheel) const {
  if (!vehicle_ || wheel < 0 || wheel >= 4) return false;
  return vehicle_->vehicle->getWheelInfo(wheel).m_raycastInfo.m_isInContact;
}

Vec3 CarController::WheelPosition(int wheel) const {
  if (!vehicle_ || wheel < 0 || wheel >= 4) return GetTransform().Position();
  vehicle_->vehicle->updateWheelTransform(wheel, false);
  return FromBt(vehicle_->vehicle->getWheelTransformWS(wheel).getOrigin());
}

engine::Quat CarController::WheelRotation(int wheel) const {
  if (!vehicle_ || wheel < 0 || wheel >= 4) return GetTransform().Rotation();
  vehicle_->vehicle->updateWheelTransform(wheel, false);
  return FromBt(vehicle_->vehicle->getWheelTransformWS(wheel).getRotation());
}

void CarController::SetWheelVisual(int wheel, engine::Transform* visual) {
  if (wheel < 0 || wheel >= 4) return;
  wheelVisuals_[wheel] = visual ? &visual->Object() : nullptr;
}

void CarController::OnLateUpdate() {
  for (int i = 0; i < 4; ++i)
    if (engine::SceneObject* o = wheelVisuals_[i].Get()) o->GetTransform().SetPositionAndRotation(WheelPosition(i), WheelRotation(i));
}

}  // namespace Tarnwick
