#include "engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/Application.h"
#include "engine/Render.h"
#include "engine/Reset.h"
#include "engine/SceneObject.h"

namespace engine {
namespace {

// Weak handles, so a destroyed camera simply drops out; compacted when read.
std::vector<Ref<Camera>>& Registry() {
  static std::vector<Ref<Camera>> cameras;
  static const ResetHook resetHook{[] { Registry().clear(); }};
  return cameras;
}

}  // namespace

Camera::Camera() { Registry().emplace_back(this); }

std::vector<Camera*> Camera::AllCameras() {
  std::vector<Camera*> out;
  AllCameras(out);
  return out;
}

void Camera::AllCameras(std::vector<Camera*>& out) {
  auto& reg = Registry();
  std::erase_if(reg, [](const Ref<Camera>& r) { return !r; });
  out.clear();
  for (auto& r : reg)
    if (r->IsActiveAndEnabled()) out.push_back(r.Get());
}

Camera* Camera::Main() {
  auto& reg = Registry();
  std::erase_if(reg, [](const Ref<Camera>& r) { return !r; });
  Camera* first = nullptr;
  for (auto& r : reg) {
    if (!r->IsActiveAndEnabled()) continue;
    if (r->GetObject().CompareTag("MainCamera")) return r.Get();
    if (!first) first = r.Get();
  }
  return first;
}

bool Camera::IsVisibleToAnyCamera(const MeshRenderer& renderer) {
  if (!renderer.IsDrawn()) return false;
  Bounds b = renderer.WorldBounds();
  uint32_t layerBit = 1u << renderer.GetObject().Layer();
  // Straight over the registry: asked every frame, it builds no list.
  for (auto& r : Registry())
    if (r && r->IsActiveAndEnabled() && (r->CullingMask() & layerBit) && r->IsVisible(b)) return true;
  return false;
}

void Camera::SetClipPlanes(float n, float f) {
  near_ = std::max(n, 1e-4f);
  far_ = std::max(f, near_ + 1e-3f);
}

Rect Camera::PixelRect() const {
  auto w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
  return {viewport_.x * w, viewport_.y * h, viewport_.width * w, viewport_.height * h};
}

int Camera::PixelWidth() const { return static_cast<int>(std::lround(PixelRect().width)); }
int Camera::PixelHeight() const { return static_cast<int>(std::lround(PixelRect().height)); }

float Camera::Aspect() const {
  Rect r = PixelRect();
  return r.height > 0 ? r.width / r.height : 1.f;
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  return Mat4::TRS(t.Position(), t.Rotation(), Vec3::One()).RigidInverse();
}

Mat4 Camera::ProjectionMatrix() const { return Mat4::Perspective(fov_, Aspect(), near_, far_); }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Transform& t = GetTransform();
  Vec3 v = t.Rotation().Inverse().Rotate(world - t.Position());
  float tanHalf = std::tan(fov_ * kDeg2Rad * 0.5f);
  float z = std::fabs(v.z) > 1e-7f ? v.z : 1e-7f;
  float ndcX = v.x / (z * tanHalf * Aspect()), ndcY = v.y / (z * tanHalf);
  Rect r = PixelRect();
  return {r.x + (ndcX * 0.5f + 0.5f) * r.width, r.y + (ndcY * 0.5f + 0.5f) * r.height, v.z};
}

Vec3 Camera::ViewDirection(Vec2 screen) const {
  Rect r = PixelRect();
  float ndcX = r.width > 0 ? (screen.x - r.x) / r.width * 2.f - 1.f : 0.f;
  float ndcY = r.height > 0 ? (screen.y - r.y) / r.height * 2.f - 1.f : 0.f;
  float tanHalf = std::tan(fov_ * kDeg2Rad * 0.5f);
  return {ndcX * tanHalf * Aspect(), ndcY * tanHalf, 1.f};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation().Rotate(ViewDirection({screen.x, screen.y}) * screen.z);
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  const Transform& t = GetTransform();
  Vec3 d = ViewDirection(screen);
  return {t.Position() + t.Rotation().Rotate(d * near_), t.Rotation().Rotate(d).Normalized()};
}

bool Camera::IsVisible(const Bounds& b) const {
  // Camera-space corners against the six planes: outside when all eight are beyond one plane.
  const Transform& t = GetTransform();
  Quat inv = t.Rotation().Inverse();
  Vec3 origin = t.Position();
  float ty = std::tan(fov_ * kDeg2Rad * 0.5f), tx = ty * Aspect();
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    Vec3 e{(i & 1) ? b.extents.x : -b.extents.x, (i & 2) ? b.extents.y : -b.extents.y,
           (i & 4) ? b.extents.z : -b.extents.z};
    corners[i] = inv.Rotate(b.center + e - origin);
  }
  auto allOutside = [&](auto outside) {
    for (const Vec3& c : corners)
      if (!outside(c)) return false;
    return true;
  };
  if (allOutside([&](Vec3 c) { return c.z < near_; })) return false;
  if (allOutside([&](Vec3 c) { return c.z > far_; })) return false;
  if (allOutside([&](Vec3 c) { return c.x > c.z * tx; })) return false;
  if (allOutside([&](Vec3 c) { return c.x < -c.z * tx; })) return false;
  if (allOutside([&](Vec3 c) { return c.y > c.z * ty; })) return false;
  if (allOutside([&](Vec3 c) { return c.y < -c.z * ty; })) return false;
  return true;
}

}  // namespace engine
