// Colliders: the shapes the physics world tests. A collider belongs to the nearest rigid body on
// its object or up its parents (the body's shapes form one compound); with no body above it, it
// is static. Colliders follow their transforms, scale included, and take part only while their
// object is active and the collider enabled. A trigger reports crossings instead of contacts.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/Component.h"
#include "engine/Math.h"

class btCollisionShape;
class btCollisionObject;

namespace engine {

class RigidBody;
class PhysicsWorld;
struct ProxyInfo;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  // Offset of the shape in the object's local space (scaled with the object).
  Vec3 Center() const { return center_; }
  void SetCenter(Vec3 center);
  // The body this collider is part of, or null when it is static.
  RigidBody* AttachedRigidBody() const { return owner_; }
  // The object carrying the attached body, or the collider's own object.
  SceneObject& BodyObject() const;

  void OnEnable() override;
  void OnDisable() override;
  const char* TypeName() const override { return "Collider"; }

 protected:
  // The shape in the collider's local frame, centred on the origin, for this lossy scale.
  virtual std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const = 0;
  void ShapeChanged() { shapeDirty_ = true; }

 private:
  friend class PhysicsWorld;
  uint32_t id_;
  bool trigger_ = false;
  Vec3 center_{};
  // World bookkeeping.
  bool inWorld_ = false;
  bool shapeDirty_ = true;
  uint64_t syncedVersion_ = 0;
  uint64_t syncedEpoch_ = 0;
  int syncedLayer_ = -1;
  Vec3 syncedScale_{};
  Vec3 relPosition_{};
  Quat relRotation_{};
  RigidBody* owner_ = nullptr;
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btCollisionObject> standalone_;
  std::unique_ptr<ProxyInfo> proxy_;
};

class BoxCollider final : public Collider {
 public:
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size) { size_ = size; ShapeChanged(); }
  const char* TypeName() const override { return "BoxCollider"; }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  Vec3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }
  const char* TypeName() const override { return "SphereCollider"; }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
};

// Axis of capsules and cylinders in the object's local frame.
enum class ColliderAxis { X = 0, Y = 1, Z = 2 };

// Shapes round about an axis: a radius, a full length along the axis, and the axis.
class AxialCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float r) { radius_ = r; ShapeChanged(); }
  float Height() const { return height_; }
  void SetHeight(float h) { height_ = h; ShapeChanged(); }
  ColliderAxis Direction() const { return direction_; }
  void SetDirection(ColliderAxis d) { direction_ = d; ShapeChanged(); }

 protected:
  AxialCollider(float radius, float height) : radius_(radius), height_(height) {}
  float radius_, height_;
  ColliderAxis direction_ = ColliderAxis::Y;
};

// Height is the full length, caps included.
class CapsuleCollider final : public AxialCollider {
 public:
  CapsuleCollider() : AxialCollider(0.5f, 2.f) {}
  const char* TypeName() const override { return "CapsuleCollider"; }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;
};

// A flat round shape such as a coin.
class CylinderCollider final : public AxialCollider {
 public:
  CylinderCollider() : AxialCollider(0.5f, 0.1f) {}
  const char* TypeName() const override { return "CylinderCollider"; }

 protected:
  std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) const override;
};

}  // namespace engine
