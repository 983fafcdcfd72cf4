#include "engine/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "internal/PhysicsBullet.h"

namespace engine {
namespace {

uint32_t g_nextColliderId = 1;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
float AlongScale(Vec3 v, ColliderAxis a) { return a == ColliderAxis::X ? v.x : (a == ColliderAxis::Y ? v.y : v.z); }
// The larger scale of the two axes across `a`: round shapes stay round under uneven scale.
float AcrossScale(Vec3 s, ColliderAxis a) {
  switch (a) {
    case ColliderAxis::X: return std::max(s.y, s.z);
    case ColliderAxis::Y: return std::max(s.x, s.z);
    default: return std::max(s.x, s.y);
  }
}
constexpr float kMinExtent = 1e-4f;
constexpr float kDefaultMargin = 0.04f;

// Bullet keeps its collision margin inside boxes and cylinders; thin shapes need a thinner one.
template <class Shape>
std::unique_ptr<btCollisionShape> WithMargin(std::unique_ptr<Shape> shape, float smallestHalf) {
  shape->setMargin(std::min(kDefaultMargin, 0.5f * smallestHalf));
  return shape;
}

}  // namespace

Collider::Collider() : id_(g_nextColliderId++), proxy_(std::make_unique<ProxyInfo>()) {
  if (g_nextColliderId == 0) g_nextColliderId = 1;
}

Collider::~Collider() {
  if (inWorld_) Physics::World().Impl().RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger_ == trigger) return;
  trigger_ = trigger;
  shapeDirty_ = true;
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  syncedVersion_ = 0;  // the pose inside the body changes even though no transform did
}

SceneObject& Collider::BodyObject() const { return owner_ ? owner_->GetObject() : GetObject(); }

void Collider::OnEnable() { Physics::World().Impl().AddCollider(*this); }
void Collider::OnDisable() { Physics::World().Impl().RemoveCollider(*this); }

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vec3 scale) const {
  Vec3 s = Abs(Scale(size_, scale)) * 0.5f;
  btVector3 half(std::max(s.x, kMinExtent), std::max(s.y, kMinExtent), std::max(s.z, kMinExtent));
  return WithMargin(std::make_unique<btBoxShape>(half), std::min({half.x(), half.y(), half.z()}));
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vec3 scale) const {
  Vec3 s = Abs(scale);
  float r = std::max(std::fabs(radius_) * std::max({s.x, s.y, s.z}), kMinExtent);
  return std::make_unique<btSphereShape>(r);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vec3 scale) const {
  Vec3 s = Abs(scale);
  float r = std::max(std::fabs(radius_) * AcrossScale(s, direction_), kMinExtent);
  float straight = std::max(std::fabs(height_) * AlongScale(s, direction_) - 2.f * r, 0.f);
  switch (direction_) {
    case ColliderAxis::X: return std::make_unique<btCapsuleShapeX>(r, straight);
    case ColliderAxis::Y: return std::make_unique<btCapsuleShape>(r, straight);
    default: return std::make_unique<btCapsuleShapeZ>(r, straight);
  }
}

std::unique_ptr<btCollisionShape> CylinderCollider::MakeShape(Vec3 scale) const {
  Vec3 s = Abs(scale);
  float r = std::max(std::fabs(radius_) * AcrossScale(s, direction_), kMinExtent);
  float h = std::max(0.5f * std::fabs(height_) * AlongScale(s, direction_), kMinExtent);
  float smallest = std::min(r, h);
  switch (direction_) {
    case ColliderAxis::X: return WithMargin(std::make_unique<btCylinderShapeX>(btVector3(h, r, r)), smallest);
    case ColliderAxis::Y: return WithMargin(std::make_unique<btCylinderShape>(btVector3(r, h, r)), smallest);
    default: return WithMargin(std::make_unique<btCylinderShapeZ>(btVector3(r, r, h)), smallest);
  }
}

}  // namespace engine
