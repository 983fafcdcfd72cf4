// A drivable car on the engine's ray-cast vehicle: four wheels, rear-wheel drive, front steering.
// The chassis is the object's RigidBody (added on creation if missing, with a box collider when
// the car has none), so contacts with the car work like those of any other body.
// The object's origin sits at the bottom of the chassis between the axles, which keeps the
// centre of mass low; the car faces +z. Units: metres, seconds, kilograms, newtons.
#pragma once
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class RigidBody;
class SceneObject;
class Transform;
}  // namespace engine

namespace Tarnwick {

struct WheelSettings {
  float radius = 0.35f;
  float suspensionRestLength = 0.3f;
  float suspensionTravel = 0.25f;
  float suspensionStiffness = 30.f;  // per kilogram of chassis
  float dampingCompression = 4.4f;
  float dampingRelaxation = 2.3f;
  float frictionSlip = 1.8f;  // grip, as a multiple of the load on the wheel
  float rollInfluence = 0.1f;  // below 1 the car leans less than real physics would make it
};

struct CarSettings {
  float mass = 1200.f;
  float maxSpeed = 15.f;          // forward speed limit, m/s
  float maxReverseSpeed = 5.f;
  float engineForce = 4800.f;     // at the driven wheels, summed
  float brakeForce = 9000.f;      // summed over the four wheels
  float rollingResistance = 0.6f; // deceleration in m/s^2 when neither driving nor braking
  float maxSteerAngle = 35.f;     // degrees, at standstill
  float steerAngleAtMaxSpeed = 12.f;
  float steerSpeed = 120.f;       // degrees per second the front wheels turn
  float wheelBase = 2.6f;
  float trackWidth = 1.6f;
  float wheelConnectionHeight = 0.5f;  // where the suspension meets the chassis, above the origin
  engine::Vec3 chassisSize{1.8f, 0.7f, 4.2f};  // the box collider made when the car has none
  float chassisHeight = 0.25f;                 // bottom of that box above the origin
  WheelSettings wheel;
};

class CarController final : public engine::Component {
 public:
  CarController();
  ~CarController() override;

  CarSettings settings;

  // Inputs, clamped: throttle, brake and reverse 0..1; steering -1 (full left) .. 1 (full right).
  void SetThrottle(float v);
  void SetBrake(float v);
  void SetReverse(float v);
  void SetSteering(float v);
  float Throttle() const { return throttle_; }
  float Brake() const { return brake_; }
  float Reverse() const { return reverse_; }
  float Steering() const { return steering_; }

  // Signed speed along the car's facing, m/s (negative while reversing).
  float Speed() const;
  // Current angle of the front wheels, degrees; positive turns right.
  float SteerAngle() const { return steerAngle_; }
  int WheelCount() const { return 4; }
  bool WheelOnGround(int wheel) const;
  engine::Vec3 WheelPosition(int wheel) const;
  engine::Quat WheelRotation(int wheel) const;
  // Meshes that follow the wheels (front left, front right, rear left, rear right); may be null.
  void SetWheelVisual(int wheel, engine::Transform* visual);

  engine::RigidBody* Chassis() const { return chassis_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnFixedStep() override;
  void OnLateUpdate() override;
  const char* TypeName() const override { return "CarController"; }

 private:
  struct Vehicle;
  bool EnsureVehicle();
  void DropVehicle();

  float throttle_ = 0, brake_ = 0, reverse_ = 0, steering_ = 0;
  float steerAngle_ = 0;
  engine::RigidBody* chassis_ = nullptr;
  std::unique_ptr<Vehicle> vehicle_;
  engine::Ref<engine::SceneObject> wheelVisuals_[4];
};

}  // namespace Tarnwick
