// Interface layout: canvases, their scalers, rectangles anchored in their parents, and canvas
// groups. A screen canvas's root sits at the screen with its scale factor, so below it world
// units are screen pixels (origin bottom-left, y up); a world-space canvas is placed by its own
// transform and measured in canvas units. Every element's transform is kept in step with its
// anchors, so moving an element's transform moves its anchored position and the other way round.
#pragma once
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Geometry.h"
#include "engine/Object.h"

namespace engine {
class Camera;
class SceneObject;
class Transform;
}

namespace engine::ui {

class Canvas;
class CanvasGroup;
class Graphic;

// Base of the interface's own components. Creating or destroying one tells the layout caches,
// and so do enabling or disabling one (which includes activating its object) and changing a
// setting the layout or the pointer's hit list depends on.
class UiComponent : public Component {
 public:
  UiComponent();
  ~UiComponent() override;
  // Bumped when an interface component is created or destroyed.
  static uint64_t Generation() { return generation_; }
  // Bumped by creating, destroying, enabling or disabling an interface component and by changing
  // any of their settings that the layout or the pointer's hit list depends on.
  static uint64_t LayoutVersion() { return layoutVersion_; }
  static void NoteLayoutChange() { ++layoutVersion_; }

  // Final so that no subclass can drop the notice.
  void OnEnable() final { NoteLayoutChange(); }
  void OnDisable() final { NoteLayoutChange(); }

 protected:
  template <class T>
  static void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    NoteLayoutChange();
  }

 private:
  static inline uint64_t generation_ = 1;
  static inline uint64_t layoutVersion_ = 1;
};

class RectTransform final : public UiComponent {
 public:
  RectTransform();
  const char* TypeName() const override { return "RectTransform"; }

  Vec2 AnchorMin() const { return anchorMin_; }
  Vec2 AnchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vec2 a) { Change(anchorMin_, a); }
  void SetAnchorMax(Vec2 a) { Change(anchorMax_, a); }
  void SetAnchors(Vec2 min, Vec2 max) {
    Change(anchorMin_, min);
    Change(anchorMax_, max);
  }
  Vec2 Pivot() const { return pivot_; }
  void SetPivot(Vec2 p) { Change(pivot_, p); }
  Vec2 SizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vec2 s) { Change(sizeDelta_, s); }
  // Offset of the pivot from the anchors' reference point, in the parent's units.
  Vec2 AnchoredPosition();
  void SetAnchoredPosition(Vec2 p);
  // Width and height in the element's own units.
  Vec2 Size() const;
  // Sets the size delta so the element gets this size under its current anchors.
  void SetSize(Vec2 size);
  // The rectangle in the element's own space: origin at the pivot.
  Rect LocalRect() const;

  // The four corners in world space (bottom-left, top-left, top-right, bottom-right).
  void WorldCorners(Vec3 out[4]);
  // The box of the element on the screen in pixels; world-space canvases are projected through
  // their camera (or the main camera).
  Rect ScreenRect();
  bool ContainsScreenPoint(Vec2 p);

  RectTransform* ParentRect() const;
  // The nearest canvas at or above this element.
  Canvas* GetCanvas() const;
  // Sibling parts, cached until an interface component is created or destroyed.
  Graphic* GetGraphic() {
    RefreshParts();
    return graphic_;
  }
  CanvasGroup* GetGroup() {
    RefreshParts();
    return group_;
  }
  Canvas* OwnCanvas() {
    RefreshParts();
    return canvas_;
  }

  // Layout internals: brings the transform in step with the anchors for a parent of this size
  // and pivot (a transform moved by other code first moves the anchored position).
  void SyncLocal(Vec2 parentSize, Vec2 parentPivot);
  // Brings this element and everything above it in step.
  void SyncUp();

 private:
  void RefreshParts() {
    if (partsGen_ != UiComponent::Generation()) RescanParts();
  }
  void RescanParts();

  Vec2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
  Vec2 anchored_;
  Vec2 written_;
  bool hasWritten_ = false;
  // Plain pointers are safe here: destroying any interface component bumps the generation, so
  // they are looked up again before a freed one could be read.
  uint64_t partsGen_ = ~0ull;
  Graphic* graphic_ = nullptr;
  CanvasGroup* group_ = nullptr;
  Canvas* canvas_ = nullptr;
};

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public UiComponent {
 public:
  Canvas();
  const char* TypeName() const override { return "Canvas"; }

  RenderMode Mode() const { return mode_; }
  void SetMode(RenderMode m) { Change(mode_, m); }
  // Higher sort orders draw on top and take the pointer first.
  int SortOrder() const { return sortOrder_; }
  void SetSortOrder(int s) { Change(sortOrder_, s); }
  // A canvas inside another uses the outer sort order unless it overrides it.
  bool OverrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool v) { Change(overrideSorting_, v); }
  // Camera of a camera-space or world-space canvas; the main camera when unset.
  Camera* WorldCamera() const;
  void SetWorldCamera(Camera* c);
  float PlaneDistance() const { return planeDistance_; }
  void SetPlaneDistance(float d) { planeDistance_ = d; }
  // Scale of a screen canvas without a scaler.
  void SetScaleFactor(float s) { Change(scaleFactor_, s > 0 ? s : 1.f); }
  // Canvas units to screen pixels: from the scaler when there is one.
  float ScaleFactor() const;
  bool IsScreenSpace() const { return mode_ != RenderMode::WorldSpace; }
  bool IsRoot() const;
  uint64_t Serial() const { return serial_; }

  // Places a screen canvas's root over the whole screen.
  void ApplyScreenLayout();

 private:
  RenderMode mode_ = RenderMode::ScreenSpaceOverlay;
  int sortOrder_ = 0;
  bool overrideSorting_ = false;
  Ref<Camera> camera_;
  float planeDistance_ = 100.f, scaleFactor_ = 1.f;
  uint64_t serial_;
};

// Scales a screen canvas with the screen: reference resolution, blended between matching the
// width (0) and the height (1) on a logarithmic scale.
class CanvasScaler final : public UiComponent {
 public:
  const char* TypeName() const override { return "CanvasScaler"; }
  Vec2 ReferenceResolution() const { return reference_; }
  void SetReferenceResolution(Vec2 r) { Change(reference_, r); }
  float MatchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { Change(match_, Clamp01(m)); }
  float ScaleFactorFor(float screenWidth, float screenHeight) const;

 private:
  Vec2 reference_{1080, 1920};
  float match_ = 0;
};

// Alpha, interactability and pointer blocking for a whole subtree.
class CanvasGroup final : public UiComponent {
 public:
  const char* TypeName() const override { return "CanvasGroup"; }
  float Alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = Clamp01(a); }
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool v) { interactable_ = v; }
  bool BlocksRaycasts() const { return blocks_; }
  void SetBlocksRaycasts(bool v) { Change(blocks_, v); }
  bool IgnoreParentGroups() const { return ignoreParents_; }
  void SetIgnoreParentGroups(bool v) { Change(ignoreParents_, v); }

 private:
  float alpha_ = 1;
  bool interactable_ = true, blocks_ = true, ignoreParents_ = false;
};

// What the groups and canvases above an element (and on it) allow.
struct GroupState {
  float alpha = 1;
  bool interactable = true, blocksRaycasts = true;
  bool canvasesEnabled = true;
  int sortOrder = 0;
  Canvas* canvas = nullptr;  // the nearest
};
GroupState StateOf(const SceneObject& object);

// Root canvases in drawing order, bottom first: camera-space and world-space canvases, the
// farthest from their camera first (equal distances by sort order, then creation), then
// screen overlays, which cover them, by sort order, then creation. Pointer hits use the same
// order from the top.
void SortInDrawOrder(std::vector<Canvas*>& roots);
// Distance from its camera that ranks a camera-space or world-space canvas (0 for an overlay).
float DrawDistance(const Canvas& canvas);

// The rect transform of an object, or null.
RectTransform* RectOf(const SceneObject& object);
// Whether `p` lies inside the convex quadrilateral q[0..3] (either winding).
bool QuadContains(const Vec2 q[4], Vec2 p);

// An interface element: a scene object with a rect transform under `parent`.
SceneObject* CreateElement(std::string name, Transform* parent, Vec2 size = {100, 100});
// A root screen canvas with a scaler.
SceneObject* CreateCanvas(std::string name, Vec2 referenceResolution = {1080, 1920}, float match = 0.f,
                          int sortOrder = 0);

}  // namespace engine::ui
