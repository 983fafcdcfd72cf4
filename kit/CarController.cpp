/*
 * Drives a four-wheel ray-cast vehicle from clamped pedal and steering inputs. The setters only
 * store values; OnFixedStep turns them into wheel angle, engine force and brake impulse, and
 * OnLateUpdate moves the wheel visuals to the resulting poses. OnCreate has to find or add the
 * rigid body first, because EnsureVehicle builds the vehicle on it. Disabling keeps the vehicle
 * and only deactivates it.
 */
#include "kit/CarController.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/RigidBody.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace Tarnwick {

using engine::Clamp;
using engine::Clamp01;
using engine::Vec3;

namespace {

constexpr float kGravity = 9.81f;

}  // namespace

struct CarController::Vehicle {
  std::unique_ptr<engine::RaycastVehicle> vehicle;
};

// Defined here because the unique_ptr member needs the complete Vehicle type to destroy it.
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
  // A collider already on the car or a child suppresses the default box. With the default settings
  // that box is centred 0.25 + 0.5 * 0.7 = 0.6 m above the origin.
  if (!o.GetComponentInChildren<engine::Collider>(true)) {
    auto* box = o.AddComponent<engine::BoxCollider>();
    box->SetSize(settings.chassisSize);
    box->SetCenter({0, settings.chassisHeight + 0.5f * settings.chassisSize.y, 0});
  }
}

void CarController::OnEnable() { EnsureVehicle(); }

void CarController::OnDisable() {
  if (vehicle_) vehicle_->vehicle->SetActive(false);
}

void CarController::OnDestroy() { DropVehicle(); }

void CarController::DropVehicle() {
  vehicle_.reset();
}

// Returns false when there is no chassis or creation fails; OnFixedStep calls it each step, so a
// failed build is retried. Wheel layout and suspension are read only while building, so later
// changes wait for a rebuild, whereas speed, force and steering limits are read at each step.
bool CarController::EnsureVehicle() {
  if (!chassis_) return false;
  if (vehicle_ && !vehicle_->vehicle->OnItsChassis()) DropVehicle();
  if (!vehicle_) {
    const WheelSettings& w = settings.wheel;
    engine::VehicleTuning tuning;
    tuning.suspensionStiffness = w.suspensionStiffness;
    tuning.suspensionCompression = w.dampingCompression;
    tuning.suspensionDamping = w.dampingRelaxation;
    tuning.maxSuspensionTravel = w.suspensionTravel;
    tuning.frictionSlip = w.frictionSlip;
    tuning.maxSuspensionForce = settings.mass * kGravity * 2.f;
    const float x = 0.5f * settings.trackWidth, z = 0.5f * settings.wheelBase, y = settings.wheelConnectionHeight;
    // Order is front left, front right, rear left, rear right: OnFixedStep steers 0 and 1 and
    // drives 2 and 3.
    const Vec3 points[4] = {{-x, y, z}, {x, y, z}, {-x, y, -z}, {x, y, -z}};
    std::vector<engine::VehicleWheel> wheels;
    for (int i = 0; i < 4; ++i) wheels.push_back({points[i], w.suspensionRestLength, w.radius, i < 2, w.rollInfluence});
    auto vehicle = engine::RaycastVehicle::Create(*chassis_, tuning, wheels);
    if (!vehicle) return false;
    vehicle_ = std::make_unique<Vehicle>();
    vehicle_->vehicle = std::move(vehicle);
  }
  vehicle_->vehicle->SetActive(IsActiveAndEnabled());
  return true;
}

float CarController::Speed() const {
  if (!chassis_) return 0;
  return engine::Dot(chassis_->Velocity(), GetTransform().Forward());
}

void CarController::OnFixedStep() {
  if (!EnsureVehicle()) return;
  engine::RaycastVehicle& car = *vehicle_->vehicle;
  const float dt = engine::Time::kFixedDelta;
  const float v = Speed();
  // The floor of 0.1 avoids dividing by zero. At 7.5 of 15 m/s the share is 0.5, so the lock below
  // is 23.5 degrees with the defaults.
  const float speedShare = Clamp01(std::fabs(v) / std::max(settings.maxSpeed, 0.1f));

  // Less lock at speed keeps the car on its wheels in a full turn.
  float maxAngle = engine::Lerp(settings.maxSteerAngle, settings.steerAngleAtMaxSpeed, speedShare);
  float target = steering_ * maxAngle;
  float step = settings.steerSpeed * dt;
  steerAngle_ += Clamp(target - steerAngle_, -step, step);
  for (int i = 0; i < 2; ++i) car.SetSteering(i, steerAngle_);

  // The last metre per second before a limit fades the engine out instead of cutting it.
  float forward = throttle_ * Clamp01(settings.maxSpeed - v);
  float backward = reverse_ * Clamp01(settings.maxReverseSpeed + v);
  float drive = (forward - backward) * settings.engineForce;

  float brakeImpulse = 0;  // per wheel, for this step
  if (brake_ > 0) {
    drive = 0;
    brakeImpulse = brake_ * settings.brakeForce * dt / 4.f;
  } else if (drive == 0) {
    // Mass times deceleration is a force, and times dt an impulse, shared by four wheels: 0.6 *
    // 1200 = 720 N gives 180 N each. This also applies when throttle and reverse cancel out or the
    // speed limit has faded the drive to zero.
    brakeImpulse = settings.rollingResistance * chassis_->Mass() * dt / 4.f;
  }
  for (int i = 0; i < 4; ++i) {
    car.SetEngineForce(i, i >= 2 ? 0.5f * drive : 0.f);
    car.SetBrake(i, brakeImpulse);
  }
  // A resting body may have been put to sleep by the physics, so input has to wake it; with no
  // input it is left to rest.
  if (drive != 0 || brake_ > 0 || std::fabs(steering_) > 0) chassis_->WakeUp();
}

bool CarController::WheelOnGround(int wheel) const {
  if (!vehicle_ || wheel < 0 || wheel >= 4) return false;
  return vehicle_->vehicle->WheelOnGround(wheel);
}

Vec3 CarController::WheelPosition(int wheel) const {
  if (!vehicle_ || wheel < 0 || wheel >= 4) return GetTransform().Position();
  return vehicle_->vehicle->WheelPosition(wheel);
}

engine::Quat CarController::WheelRotation(int wheel) const {
  if (!vehicle_ || wheel < 0 || wheel >= 4) return GetTransform().Rotation();
  return vehicle_->vehicle->WheelRotation(wheel);
}

void CarController::SetWheelVisual(int wheel, engine::Transform* visual) {
  if (wheel < 0 || wheel >= 4) return;
  wheelVisuals_[wheel] = visual ? &visual->Object() : nullptr;
}

void CarController::OnLateUpdate() {
  // Until a vehicle exists the wheel getters return the car's own pose, so the visuals sit at its
  // origin.
  for (int i = 0; i < 4; ++i)
    if (engine::SceneObject* o = wheelVisuals_[i].Get()) o->GetTransform().SetPositionAndRotation(WheelPosition(i), WheelRotation(i));
}

}  // namespace Tarnwick
