// Rigid bodies: dynamic (moved by the physics world, which writes the pose back to the
// transform after each step) or kinematic (moved by its transform; contacts are still reported).
// A dynamic body whose transform is set is put there and simulated on from that pose.
// The body's shape is the compound of the colliders on its object and its children.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
class PhysicsWorld;
struct ProxyInfo;

enum class ForceMode {
  Force,           // mass * distance / s^2, spread over the next step
  Acceleration,    // distance / s^2, ignoring mass
  Impulse,         // mass * distance / s, at once
  VelocityChange,  // distance / s, at once, ignoring mass
};

class RigidBody final : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  bool IsKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  float Mass() const { return mass_; }
  void SetMass(float mass);
  // Linear and angular drag: velocity shrinks by the factor (1 - drag * dt) every step.
  float Drag() const { return drag_; }
  void SetDrag(float drag) { drag_ = drag < 0 ? 0 : drag; }
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag) { angularDrag_ = drag < 0 ? 0 : drag; }
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  // Frozen rotation axes (world axes); a frozen body keeps its rotation whatever hits it.
  void SetFreezeRotation(bool x, bool y, bool z);
  void SetFreezeRotation(bool all) { SetFreezeRotation(all, all, all); }
  bool RotationFrozen(int axis) const { return (frozen_ >> (axis & 3)) & 1u; }

  // Linear velocity in units/s; for a kinematic body, its motion over the last step.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  // Angular velocity in radians/s about world axes.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 w);
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  // Moves the body (and its object) to this pose at the next physics step.
  void MovePosition(Vec3 position);
  void MoveRotation(Quat rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  const char* TypeName() const override { return "RigidBody"; }

 private:
  friend class PhysicsWorld;
  friend class RaycastVehicle;
  // The Bullet body while the component takes part in the world, else null.
  btRigidBody* BulletBody();
  bool kinematic_ = false;
  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  uint32_t frozen_ = 0;
  // Values kept while the body is outside the world.
  Vec3 velocity_{}, angularVelocity_{};
  Vec3 contactVelocity_{};  // velocity going into the last step, for contact records
  Vec3 pendingForce_{}, pendingTorque_{};
  bool hasMovePosition_ = false, hasMoveRotation_ = false;
  Vec3 movePosition_{};
  Quat moveRotation_{};
  // World bookkeeping.
  bool inWorld_ = false;
  bool compoundDirty_ = true;
  bool propsDirty_ = true;
  uint64_t syncedVersion_ = 0;
  uint32_t layerBits_ = 0;
  std::vector<Collider*> shapes_;  // the compound's children, in child order
  std::unique_ptr<btCompoundShape> compound_;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<ProxyInfo> proxy_;
};

// Pushes its object's rigid body with a fixed world-space force every physics step.
class ConstantForce final : public Component {
 public:
  Vec3 Force() const { return force_; }
  void SetForce(Vec3 force) { force_ = force; }
  void OnFixedStep() override;
  const char* TypeName() const override { return "ConstantForce"; }

 private:
  Vec3 force_{};
};

}  // namespace engine
