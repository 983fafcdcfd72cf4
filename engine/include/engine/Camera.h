// Perspective cameras: projection from the screen's size, world-to-screen points, screen rays
// and the frustum test that decides whether a renderer is visible. Screen pixels have their
// origin at the bottom-left, y up; a camera looks along its object's forward (+z).
#pragma once
#include <vector>

#include "engine/Component.h"
#include "engine/Geometry.h"

namespace engine {

class MeshRenderer;

class Camera : public Component {
 public:
  Camera();
  const char* TypeName() const override { return "Camera"; }

  // The first active camera tagged "MainCamera", else the first active camera, else null.
  static Camera* Main();
  // Active, enabled cameras in creation order.
  static std::vector<Camera*> AllCameras();
  // The same into `out` (cleared first), so a caller that keeps it allocates nothing per frame.
  static void AllCameras(std::vector<Camera*>& out);
  // A drawn renderer whose world box meets the view of an active camera that renders its layer.
  static bool IsVisibleToAnyCamera(const MeshRenderer& renderer);

  float FieldOfView() const { return fov_; }  // vertical, degrees
  void SetFieldOfView(float degrees) { fov_ = Clamp(degrees, 1e-3f, 179.f); }
  float NearClip() const { return near_; }
  float FarClip() const { return far_; }
  void SetClipPlanes(float nearClip, float farClip);
  // Normalised part of the screen this camera draws into (0..1 each way).
  Rect ViewportRect() const { return viewport_; }
  void SetViewportRect(Rect r) { viewport_ = r; }
  // Layers drawn: bit n for layer n.
  uint32_t CullingMask() const { return cullingMask_; }
  void SetCullingMask(uint32_t mask) { cullingMask_ = mask; }
  // Higher depth draws later.
  float Depth() const { return depth_; }
  void SetDepth(float d) { depth_ = d; }
  Color BackgroundColor() const { return background_; }
  void SetBackgroundColor(Color c) { background_ = c; }

  // The pixel rectangle of the viewport on the current screen.
  Rect PixelRect() const;
  int PixelWidth() const;
  int PixelHeight() const;
  // Width over height of the pixel rectangle; follows the screen's size and orientation.
  float Aspect() const;

  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;

  // Screen pixels (x, y) and the distance in front of the camera along its forward (z).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The point `screen.z` units in front of the camera under the pixel (screen.x, screen.y).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // From the near plane through the pixel.
  Ray ScreenPointToRay(Vec2 screen) const;
  Ray ScreenPointToRay(Vec3 screen) const { return ScreenPointToRay(Vec2{screen.x, screen.y}); }
  // Whether any part of the box may be inside the view (a box beside a frustum corner can
  // count as inside; nothing inside ever counts as outside).
  bool IsVisible(const Bounds& worldBounds) const;

 private:
  // Camera-space direction (z = 1) under a pixel.
  Vec3 ViewDirection(Vec2 screen) const;

  float fov_ = 60.f, near_ = 0.3f, far_ = 1000.f, depth_ = 0;
  Rect viewport_{0, 0, 1, 1};
  uint32_t cullingMask_ = 0xffffffffu;
  Color background_{0.2f, 0.3f, 0.45f, 1};
};

}  // namespace engine
