/*
 * Keeps a tree of local positions, rotations and scales, and works out world values on demand by
 * climbing the parent chain. World setters convert into the parent's space and hand over to the
 * local ones. Parent and child links are raw pointers that must agree on both sides, so SetParent
 * and DetachFromParent change them together. One global counter stamps changes, so a changed
 * version tells a caller that the transform or something above it was touched.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/Contract.h"
#include "engine/SceneObject.h"

namespace engine {
namespace {
uint64_t g_transformEpoch = 1;
}

void Transform::Touch() { version_ = ++g_transformEpoch; }

// The counter only grows, so touching any ancestor lifts this maximum above what it returned
// before.
uint64_t Transform::Version() const {
  uint64_t v = version_;
  for (const Transform* p = parent_; p; p = p->parent_) v = std::max(v, p->version_);
  return v;
}

Vec3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quat Transform::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quat q) {
  SetLocalRotation(parent_ ? parent_->Rotation().Inverse() * q.Normalized() : q);
}

Vec3 Transform::LossyScale() const {
  return parent_ ? Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p = localRotation_.Rotate(Scale(local, localScale_)) + localPosition_;
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes the outermost parent first, then this offset, rotation and scale: the reverse of
// TransformPoint.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  p = localRotation_.Inverse().Rotate(p - localPosition_);
  // A zero scale has no inverse, so that axis gives 0: (4, 5, 6) with scale (2, 0, 1) becomes (2,
  // 0, 6).
  auto inv = [](float s) { return s != 0.f ? 1.f / s : 0.f; };
  return Scale(p, {inv(localScale_.x), inv(localScale_.y), inv(localScale_.z)});
}

void Transform::LookAt(Vec3 worldTarget, Vec3 up) {
  Vec3 d = worldTarget - Position();
  if (d.SqrLength() > 1e-12f) SetRotation(Quat::LookRotation(d, up));
}

void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  parent_ = nullptr;
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
  // Refusing itself and its own descendants keeps cycles out; the climbs to the root would not end
  // in one.
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) return;
  // Read before detaching, while the old parents still define the world values.
  Vec3 wp = Position();
  Quat wr = Rotation();
  Vec3 ws = LossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    Vec3 ps = parent_ ? parent_->LossyScale() : Vec3::One();
    // World scale 6 under parent scale 2 needs local 3; under a zero parent scale the world value
    // is kept undivided.
    auto div = [](float a, float b) { return b != 0.f ? a / b : a; };
    SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
  }
  // The world pose can change with the parent even when no local value did.
  Touch();
  owner_.OnParentChanged();
}

Transform* Transform::Child(int index) const {
  if (!ENGINE_EXPECT(index >= 0 && index < ChildCount(), "Transform::Child takes an index 0..ChildCount()-1"))
    return nullptr;
  return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  size_t slash = path.find('/');
  std::string_view part = path.substr(0, slash);
  // Siblings may share a name (two "wheel"s): the path goes on through each in turn.
  for (Transform* c : children_) {
    if (c->owner_.Name() != part) continue;
    if (slash == std::string_view::npos) return c;
    if (Transform* found = c->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::find(sib.begin(), sib.end(), this));
  // The index counts the list without this child: in A, B, C, moving A to 1 gives B, A, C.
  index = Clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}

bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

Transform& Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

}  // namespace engine
