// The interface's event system: once per frame it reads the pointers (mouse button 0 and every
// touch) and delivers press, drag, release and click events to the topmost element under each
// pointer that takes the pointer (a raycast-target graphic that is active, under enabled
// canvases, in groups that block raycasts). Topmost follows the drawing order: screen overlays
// above every camera-space and world-space canvas, overlays by sort order, the others nearest
// their camera first (see ui::SortInDrawOrder), then later in hierarchy order. An event goes to the nearest object, from the element hit up
// through its parents, with a live component that handles it.
//
// As with desktop engines: release goes to the object that took the press; a click follows
// when the release is over the same click handler; once a drag begins on an object other than
// the pressed one, the press is released and no click follows.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class SceneObject;
class Transform;
}

namespace engine::ui {

class Canvas;
class EventSystem;
namespace internal {
struct LayoutNode;
struct EventSystemAccess;
}  // namespace internal

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  bool used = false;
};

struct PointerEventData : BaseEventData {
  int pointerId = 0;           // finger id; 0 is the mouse too
  Vec2 position;               // screen pixels now
  Vec2 pressPosition;          // where the press began
  Vec2 delta;                  // movement since the previous frame
  Ref<SceneObject> hit;        // topmost element under the pointer now
  Ref<SceneObject> pointerPress, pointerDrag;
  bool dragging = false, eligibleForClick = false;
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& e) = 0;
};

// One element that takes the pointer, as laid out for this frame.
struct HitTarget {
  SceneObject* object = nullptr;
  Vec2 quad[4];      // screen pixels
  Rect box;          // screen box of the quad
  int sortOrder = 0;
  int rootRank = 0;     // place of its root canvas in drawing order
  bool overlay = true;  // under a screen overlay canvas
};

class EventSystem final : public EngineSystem {
 public:
  // The one event system; it joins the frame on first use.
  static EventSystem& Current();
  // Whether the pointer is over an element that takes the pointer: -1 for the mouse position,
  // else the touch with that finger id (false when it is not down).
  static bool IsPointerOverUI(int pointerId = -1);

  // The topmost element taking the pointer at `screen`, or null.
  SceneObject* RaycastTop(Vec2 screen);
  // Every element taking the pointer, bottom first, as laid out now.
  const std::vector<HitTarget>& Targets();

  // Sends a submit to `target`'s own handlers; false when it has none that is live.
  bool SendSubmit(SceneObject& target);

  // Pixels the pointer moves from its press before a drag begins.
  float DragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float px) { dragThreshold_ = px < 0 ? 0 : px; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; }

  // Brings the layout and the hit list up to date. It lays out again only when something they
  // depend on has changed since the last time: a transform, the hierarchy, activation, an
  // interface component or one of its settings, or the screen size. World-space canvases
  // follow their camera, so with one of those on screen every call lays out again.
  void Refresh();

 private:
  friend class Canvas;
  friend struct internal::EventSystemAccess;
  EventSystem();
  ~EventSystem() override;
  void NoteCanvas(Canvas* canvas);
  void OnInputPhase() override;
  void OnReset() override;
  // Processes the pointers now (the input phase calls it each frame).
  void ProcessPointers();
  // Lays out every canvas and collects the targets afresh.
  void Rebuild();
  PointerEventData& Pointer(int id);
  void Press(PointerEventData& d);
  void Move(PointerEventData& d, Vec2 to);
  void Release(PointerEventData& d);
  bool LayoutCurrent() const;

  std::vector<Ref<Canvas>> canvases_;
  std::vector<HitTarget> targets_;
  // What the last rebuild depended on.
  std::vector<internal::LayoutNode> layoutNodes_;
  std::vector<Canvas*> layoutRoots_;
  uint64_t layoutTransforms_ = 0;  // the newest transform version it saw
  uint64_t layoutVersion_ = 0;
  int layoutWidth_ = 0, layoutHeight_ = 0;
  bool layoutCached_ = false;
  std::vector<PointerEventData> pointers_;
  float dragThreshold_ = 10.f;
  bool enabled_ = true;
};

// Sends an event to the handlers of type H on `object` itself; returns whether any took it.
template <class H, class F>
bool ExecuteOn(SceneObject* object, F&& call);
// The nearest object from `object` up through its parents with a live H handler, or null.
template <class H>
SceneObject* HandlerInParents(SceneObject* object);

}  // namespace engine::ui

#include "engine/SceneObject.h"

namespace engine::ui {

template <class H, class F>
bool ExecuteOn(SceneObject* object, F&& call) {
  if (!object || !object->ActiveInHierarchy()) return false;
  std::vector<Component*> handlers;
  for (auto& c : object->Components())
    if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) handlers.push_back(c.get());
  // Weak handles: a handler may destroy or deactivate the others.
  std::vector<Ref<Component>> refs(handlers.begin(), handlers.end());
  for (auto& r : refs)
    if (Component* c = r.Get(); c && c->IsActiveAndEnabled()) call(*dynamic_cast<H*>(c));
  return !handlers.empty();
}

template <class H>
SceneObject* HandlerInParents(SceneObject* object) {
  for (Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent())
    for (auto& c : t->Object().Components())
      if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) return &t->Object();
  return nullptr;
}

}  // namespace engine::ui
