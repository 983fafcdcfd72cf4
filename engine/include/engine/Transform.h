// Position, rotation and scale of a scene object, relative to its parent.
#pragma once
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& Object() const { return owner_; }

  Vec3 LocalPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; Touch(); }
  Quat LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quat q) { localRotation_ = q.Normalized(); Touch(); }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; Touch(); }
  Vec3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  Vec3 Position() const;
  void SetPosition(Vec3 p);
  Quat Rotation() const;
  void SetRotation(Quat q);
  Vec3 EulerAngles() const { return Rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  void SetPositionAndRotation(Vec3 p, Quat q) { SetPosition(p); SetRotation(q); }
  // Product of the scales up the hierarchy (exact while no parent is rotated and scaled unevenly).
  Vec3 LossyScale() const;

  Vec3 Forward() const { return Rotation().Rotate(Vec3::Forward()); }
  Vec3 Right() const { return Rotation().Rotate(Vec3::Right()); }
  Vec3 Up() const { return Rotation().Rotate(Vec3::Up()); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation().Rotate(local); }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse().Rotate(world); }
  void Translate(Vec3 delta) { SetPosition(Position() + delta); }
  // Rotates by Euler angles about the object's own axes.
  void Rotate(Vec3 euler) { SetLocalRotation(localRotation_ * Quat::Euler(euler)); }
  void LookAt(Vec3 worldTarget, Vec3 up = Vec3::Up());

  Transform* Parent() const { return parent_; }
  // Re-parents; keeps the world pose when `keepWorld` is set, else keeps the local values.
  void SetParent(Transform* parent, bool keepWorld = true);
  int ChildCount() const { return static_cast<int>(children_.size()); }
  Transform* Child(int index) const;
  const std::vector<Transform*>& Children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform& other) const;
  Transform& Root();

  // Bumped by every change to this transform or an ancestor: readers cache world values by it.
  uint64_t Version() const;

 private:
  void Touch();
  void DetachFromParent();

  SceneObject& owner_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t version_ = 0;
};

}  // namespace engine
